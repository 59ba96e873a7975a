/*
 * Passes face requests on to CFacePainter after checking the painter and bringing the number into
 * range.
 */
#include "kits/facekit/FacekitRes.h"

#include "kits/facekit/FacePainter.h"

#include <QPainter>

bool CFacekitRes::Release()
{
    // Needs an object made with new; the caller's pointer is dead afterwards.
    delete this;
    return true;
}

void* CFacekitRes::QueryInterface(const GUID& iid, DWORD version)
{
    // The cast comes before the change to void*, so the address fits the interface asked for.
    if (InterfaceMatches(iid, version, IID_IFacekitRes, VER_IFacekitRes)) return static_cast<IFacekitRes*>(this);
    if (InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx)) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

WORD CFacekitRes::GetFaceCount()
{
    return static_cast<WORD>(CFacePainter::FaceCount());
}

bool CFacekitRes::GetFaceSize(int& nWidth, int& nHeight)
{
    nWidth = CFacePainter::kSize;
    nHeight = CFacePainter::kSize;
    return true;
}

// With 30 faces, number 33 draws face 3.
bool CFacekitRes::DrawFace(QPainter* pDC, int nXPos, int nYPos, WORD wFaceID)
{
    if (pDC == nullptr || !pDC->isActive()) return false;
    // A stored number from a newer face set still shows a face.
    CFacePainter::Draw(*pDC, nXPos, nYPos, wFaceID % CFacePainter::FaceCount());
    return true;
}
