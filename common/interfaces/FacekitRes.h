#pragma once
// The face pictures of the users: Facekit.so's component, made by its export CreateFacekitRes.
// Faces are 49 x 49 pixels, numbered from 0.

#include "common/UnknownEx.h"
#include "platform/Guid.h"
#include "platform/Types.h"

class QPainter;

// {567FB4DF-D5B6-488B-9040-90171510F741}
inline constexpr GUID IID_IFacekitRes{0x567FB4DF, 0xD5B6, 0x488B, {0x90, 0x40, 0x90, 0x17, 0x15, 0x10, 0xF7, 0x41}};
inline constexpr DWORD VER_IFacekitRes = 0x01010100;

inline constexpr int FACE_WIDTH = 49;
inline constexpr int FACE_HEIGHT = 49;

// Slots: the three of IUnknownEx, then these three; DrawFace is slot 5.
struct IFacekitRes : IUnknownEx {
    // How many faces there are (at least 25).
    virtual WORD GetFaceCount() = 0;
    // The size of one face in pixels.
    virtual bool GetFaceSize(int& nWidth, int& nHeight) = 0;
    // Paints face wFaceID with its top left corner at (nXPos, nYPos). A number past the last face
    // wraps around. False only for a null painter.
    virtual bool DrawFace(QPainter* pDC, int nXPos, int nYPos, WORD wFaceID) = 0;

protected:
    ~IFacekitRes() = default;
};
