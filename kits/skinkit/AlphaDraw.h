#pragma once
// Copies a part of an image into a painter, leaving out every pixel of the transparent colour;
// the part is stretched from srcWidth x srcHeight to width x height.

#include "kits/skinkit/SkinTypes.h"

class QImage;
class QPainter;

bool AlphaDrawImage(QPainter* pDestDC, int x, int y, int width, int height, const QImage& source, int srcX, int srcY,
                    int srcWidth, int srcHeight, COLORREF crTransparent);
// The source as a painter (a "memory device context", e.g. CImageHandle::GetDC) on an image.
bool AlphaDrawImage(QPainter* pDestDC, int x, int y, int width, int height, QPainter* pSourceDC, int srcX, int srcY,
                    int srcWidth, int srcHeight, COLORREF crTransparent);
