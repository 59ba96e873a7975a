/*
 * Turns encoded picture bytes into two images, one as decoded and one with the key colour
 * transparent, and draws the second. LockResource decodes when nothing is loaded and counts the
 * holders; UnLockResource frees both images when the count returns to zero, unless they are to
 * stay. The drawing methods do nothing while no keyed image exists, so a successful lock has to
 * come first. CreateImageRegion needs no lock, since it can decode into local images.
 */
#include "kits/skinkit/SkinImage.h"

#include <QPainter>

void CSkinImage::SetLoadInfo(const void* pBytes, long lSize, bool bStayLoaded) {
    RemoveLoadInfo();
    // A null pointer or a size of zero or less clears both fields, so half a source is never
    // stored.
    m_pBytes = lSize > 0 ? pBytes : nullptr;
    m_lSize = pBytes != nullptr && lSize > 0 ? lSize : 0;
    m_bStayLoaded = bStayLoaded;
}

void CSkinImage::RemoveLoadInfo() {
    m_pBytes = nullptr;
    m_lSize = 0;
    m_Raw = QImage();
    m_Keyed = QImage();
}

bool CSkinImage::Decode(const void* pBytes, long lSize, QImage& raw, QImage& keyed) {
    if (pBytes == nullptr || lSize <= 0) return false;
    QImage image;
    if (!image.loadFromData(static_cast<const uchar*>(pBytes), static_cast<int>(lSize))) return false;
    raw = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                  : image.convertToFormat(QImage::Format_RGB32);
    keyed = KeyedCopy(raw, SKIN_KEY_COLOR);
    return true;
}

QImage CSkinImage::KeyedCopy(const QImage& image, COLORREF crKey) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    // The alpha byte is masked off on both sides, so a pixel matches by its red, green and blue
    // alone. A match becomes 0, which is fully transparent.
    const QRgb key = ColorFromRef(crKey).rgb() & 0xFFFFFF;
    for (int y = 0; y < keyed.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return keyed;
}

bool CSkinImage::LockResource() {
    if (m_Raw.isNull()) {
        // A failed decode returns before the count goes up, so a failed lock must not be paired
        // with an unlock.
        if (!IsSetLoadInfo() || !Decode(m_pBytes, m_lSize, m_Raw, m_Keyed)) return false;
    }
    ++m_nLockCount;
    return true;
}

void CSkinImage::UnLockResource() {
    // The test for a positive count makes a surplus unlock harmless to the counter.
    if (m_nLockCount > 0 && --m_nLockCount == 0 && !m_bStayLoaded) {
        m_Raw = QImage();
        m_Keyed = QImage();
    }
}

// Each row is cut into runs of visible pixels, and each run adds a rectangle one pixel high. In a
// row of five pixels where the first and fourth have the key colour, the runs are x = 1 with width
// 2 and x = 4 with width 1. On failure the caller's region is left as it was.
bool CSkinImage::CreateImageRegion(QRegion& region, COLORREF crKey) {
    QImage raw, keyed;
    if (!m_Raw.isNull())
        raw = m_Raw;
    else if (!IsSetLoadInfo() || !Decode(m_pBytes, m_lSize, raw, keyed))
        return false;
    const QRgb key = ColorFromRef(crKey).rgb() & 0xFFFFFF;
    const QImage rgb = raw.convertToFormat(QImage::Format_ARGB32);
    QRegion result;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int runStart = -1;
        // The loop goes one step past the last pixel, where inside is false, to close a run that
        // touches the right edge.
        for (int x = 0; x <= rgb.width(); ++x) {
            const bool inside = x < rgb.width() && (line[x] & 0xFFFFFF) != key && qAlpha(line[x]) != 0;
            if (inside && runStart < 0) runStart = x;
            if (!inside && runStart >= 0) {
                result += QRect(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    region = result;
    return true;
}

void CSkinImage::BitBlt(QPainter* pDC, int x, int y) const {
    if (pDC != nullptr && !m_Keyed.isNull()) pDC->drawImage(QPoint(x, y), m_Keyed);
}

void CSkinImage::BitBlt(QPainter* pDC, int x, int y, int cx, int cy, int srcX, int srcY) const {
    if (pDC != nullptr && !m_Keyed.isNull()) pDC->drawImage(QPoint(x, y), m_Keyed, QRect(srcX, srcY, cx, cy));
}

void CSkinImage::StretchBlt(QPainter* pDC, int x, int y, int cx, int cy) const {
    StretchBlt(pDC, x, y, cx, cy, 0, 0, m_Keyed.width(), m_Keyed.height());
}

void CSkinImage::StretchBlt(QPainter* pDC, int x, int y, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy) const {
    // This also catches the short overload, which passes a source size of 0 by 0 when nothing is
    // loaded.
    if (pDC == nullptr || m_Keyed.isNull() || cx <= 0 || cy <= 0 || srcCx <= 0 || srcCy <= 0) return;
    // Nearest-pixel scaling keeps the key colour's edge from bleeding into the picture.
    pDC->save();
    pDC->setRenderHint(QPainter::SmoothPixmapTransform, false);
    pDC->drawImage(QRect(x, y, cx, cy), m_Keyed, QRect(srcX, srcY, srcCx, srcCy));
    pDC->restore();
}
