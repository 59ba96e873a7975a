/*
 * Draws a stretched piece of an image with one colour left out and gives the painter its old state
 * back. The overload with a source painter only finds the image behind that painter and passes it
 * on.
 */
#include "kits/skinkit/AlphaDraw.h"

#include "kits/skinkit/SkinImage.h"

#include <QPainter>

bool AlphaDrawImage(QPainter* pDestDC, int x, int y, int width, int height, const QImage& source, int srcX, int srcY,
                    int srcWidth, int srcHeight, COLORREF crTransparent) {
    if (pDestDC == nullptr || source.isNull() || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return false;
    const QRect part = QRect(srcX, srcY, srcWidth, srcHeight).intersected(source.rect());
    // Only a test for overlap: the copy below takes the whole requested rectangle, and what hangs
    // over the edge comes out as zero pixels, so the scale stays srcWidth to width.
    if (part.isEmpty()) return false;
    // Key the part first, then scale it pixel by pixel, so no blended edge keeps the key colour.
    const QImage keyed = CSkinImage::KeyedCopy(source.copy(QRect(srcX, srcY, srcWidth, srcHeight)), crTransparent);
    pDestDC->save();
    pDestDC->setRenderHint(QPainter::SmoothPixmapTransform, false);
    pDestDC->drawImage(QRect(x, y, width, height), keyed);
    pDestDC->restore();
    return true;
}

bool AlphaDrawImage(QPainter* pDestDC, int x, int y, int width, int height, QPainter* pSourceDC, int srcX, int srcY,
                    int srcWidth, int srcHeight, COLORREF crTransparent) {
    // The device type has to be tested first, since static_cast checks nothing.
    if (pSourceDC == nullptr || pSourceDC->device() == nullptr || pSourceDC->device()->devType() != QInternal::Image)
        return false;
    const QImage* source = static_cast<const QImage*>(pSourceDC->device());
    return AlphaDrawImage(pDestDC, x, y, width, height, *source, srcX, srcY, srcWidth, srcHeight, crTransparent);
}
