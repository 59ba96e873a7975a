/*
 * Declares a component that adds no data of its own: the pictures come from CFacePainter's fixed
 * table, and Release() ends its life by deleting it.
 */
#pragma once
// Facekit's component: the users' face pictures behind IFacekitRes.

#include "common/interfaces/FacekitRes.h"

class CFacekitRes : public IFacekitRes {
public:
    CFacekitRes() = default;
    virtual ~CFacekitRes() = default;

    bool IsValid() override { return true; }
    bool Release() override;
    void* QueryInterface(const GUID& iid, DWORD version) override;

    WORD GetFaceCount() override;
    bool GetFaceSize(int& nWidth, int& nHeight) override;
    bool DrawFace(QPainter* pDC, int nXPos, int nYPos, WORD wFaceID) override;
};
