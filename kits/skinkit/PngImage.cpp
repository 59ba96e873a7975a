/*
 * Decodes encoded image bytes into one picture and blits it whole, in part or stretched; a draw
 * returns false when no picture is loaded or there is no painter.
 */
#include "kits/skinkit/PngImage.h"

#include <QPainter>

bool CPngImage::LoadImage(const void* pBytes, long lSize) {
    // Dropped before the checks, so a failed load leaves the image null instead of the previous
    // picture.
    m_Image = QImage();
    if (pBytes == nullptr || lSize <= 0) return false;
    QImage image;
    if (!image.loadFromData(static_cast<const uchar*>(pBytes), static_cast<int>(lSize))) return false;
    // Premultiplied ARGB is the format QPainter blends fastest.
    m_Image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

bool CPngImage::DrawImage(QPainter* pDC, int x, int y) const {
    if (pDC == nullptr || m_Image.isNull()) return false;
    pDC->drawImage(QPoint(x, y), m_Image);
    return true;
}

bool CPngImage::DrawImage(QPainter* pDC, int x, int y, int cx, int cy, int srcX, int srcY) const {
    if (pDC == nullptr || m_Image.isNull()) return false;
    pDC->drawImage(QPoint(x, y), m_Image, QRect(srcX, srcY, cx, cy));
    return true;
}

bool CPngImage::DrawImage(QPainter* pDC, int x, int y, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy) const {
    if (pDC == nullptr || m_Image.isNull() || cx <= 0 || cy <= 0) return false;
    pDC->drawImage(QRect(x, y, cx, cy), m_Image, QRect(srcX, srcY, srcCx, srcCy));
    return true;
}
