#pragma once
// A skin bitmap: it keeps the pointer to its encoded bytes (which must outlive it) and decodes
// them while at least one CImageHandle holds it. Magenta (the key colour) is drawn transparent.

#include "kits/skinkit/SkinTypes.h"

#include <QImage>
#include <QRegion>

class QPainter;

class CSkinImage {
public:
    CSkinImage() = default;
    ~CSkinImage() = default;
    CSkinImage(const CSkinImage&) = delete;
    CSkinImage& operator=(const CSkinImage&) = delete;

    // The encoded image (BMP or PNG). With bStayLoaded the decoded image is kept after the last
    // handle goes, for images drawn on every paint.
    void SetLoadInfo(const void* pBytes, long lSize, bool bStayLoaded);
    bool IsSetLoadInfo() const { return m_pBytes != nullptr && m_lSize > 0; }
    void RemoveLoadInfo();

    // The region of all pixels that are not the key colour, in image coordinates. False when the
    // image cannot be decoded.
    bool CreateImageRegion(QRegion& region, COLORREF crKey);

    // Loading is counted: CImageHandle locks in its constructor and unlocks in its destructor.
    bool LockResource();
    void UnLockResource();
    bool IsLoaded() const { return !m_Raw.isNull(); }

    // While loaded: the size, the image as decoded and with the key colour transparent.
    int GetWidth() const { return m_Raw.width(); }
    int GetHeight() const { return m_Raw.height(); }
    const QImage& GetRawImage() const { return m_Raw; }
    const QImage& GetImage() const { return m_Keyed; }

    // Drawing while loaded (the key colour left out): at its own size, a part of it, stretched.
    void BitBlt(QPainter* pDC, int x, int y) const;
    void BitBlt(QPainter* pDC, int x, int y, int cx, int cy, int srcX, int srcY) const;
    void StretchBlt(QPainter* pDC, int x, int y, int cx, int cy) const;
    void StretchBlt(QPainter* pDC, int x, int y, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy) const;

    // Decodes bytes as a skin image: the decoded form and the keyed form.
    static bool Decode(const void* pBytes, long lSize, QImage& raw, QImage& keyed);
    // The image with every pixel of the key colour made transparent.
    static QImage KeyedCopy(const QImage& image, COLORREF crKey);

private:
    const void* m_pBytes = nullptr;
    long m_lSize = 0;
    bool m_bStayLoaded = false;
    int m_nLockCount = 0;
    QImage m_Raw;
    QImage m_Keyed;
};
