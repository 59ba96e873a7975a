#pragma once
// Holds a CSkinImage loaded for as long as the handle lives.

#include "kits/skinkit/SkinImage.h"

#include <memory>

class QPainter;

class CImageHandle {
public:
    explicit CImageHandle(CSkinImage* pImage = nullptr);
    ~CImageHandle();
    CImageHandle(const CImageHandle&) = delete;
    CImageHandle& operator=(const CImageHandle&) = delete;

    // Lets go of the image held, then holds this one.
    bool AttachResource(CSkinImage* pImage);
    void DetchResource();
    bool IsResourceValid() const { return m_pImage != nullptr; }

    CSkinImage* operator->() const { return m_pImage; }
    CSkinImage* GetImage() const { return m_pImage; }
    int GetWidth() const { return m_pImage ? m_pImage->GetWidth() : 0; }
    int GetHeight() const { return m_pImage ? m_pImage->GetHeight() : 0; }
    // The decoded bitmap, with the key colour as it is (for AlphaDrawImage), and a painter
    // ("memory device context") on it, made on first use.
    const QImage* GetBitmap() const { return m_pImage ? &m_pImage->GetRawImage() : nullptr; }
    QPainter* GetDC();

private:
    CSkinImage* m_pImage = nullptr;
    QImage m_Surface;
    std::unique_ptr<QPainter> m_pDC;
};
