#include "kits/skinkit/ImageHandle.h"

#include <QPainter>

CImageHandle::CImageHandle(CSkinImage* pImage) { AttachResource(pImage); }

CImageHandle::~CImageHandle() { DetchResource(); }

bool CImageHandle::AttachResource(CSkinImage* pImage) {
    DetchResource();
    if (pImage == nullptr || !pImage->LockResource()) return false;
    m_pImage = pImage;
    return true;
}

void CImageHandle::DetchResource() {
    m_pDC.reset();
    m_Surface = QImage();
    if (m_pImage != nullptr) m_pImage->UnLockResource();
    m_pImage = nullptr;
}

QPainter* CImageHandle::GetDC() {
    if (m_pImage == nullptr) return nullptr;
    if (!m_pDC) {
        // The painter works on the handle's own copy, so drawing into it never changes the image.
        m_Surface = m_pImage->GetRawImage().copy();
        m_pDC = std::make_unique<QPainter>(&m_Surface);
    }
    return m_pDC.get();
}
