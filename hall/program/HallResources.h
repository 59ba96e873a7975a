#pragma once
// The program's own resources (bitmaps, icons) by their resource ids.

#include <QIcon>
#include <QImage>

// Registers the compiled-in resources; safe to call more than once.
void InitHallResources();
// Bitmap resource id as an image (null when missing).
QImage LoadHallBitmap(int id);
// The application icon (resource 128) in its sizes.
QIcon LoadHallIcon(int id);
// Bitmap 137: eight 32 x 32 frames side by side, magenta made transparent.
const QImage& HallAnimationStrip();
