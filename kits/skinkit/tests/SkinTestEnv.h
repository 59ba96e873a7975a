#pragma once
// The Qt application of the skin tests, and the real skin pack loaded for them.

#include "kits/sharekit/ResData.h"

#include <QImage>
#include <QString>

#include <string>

namespace skintest {

CResData& Pack();
// The decoded pack image of that name (null image when missing).
QImage PackImage(const std::string& name);
// A strip of `frames` solid frames of w x h, frame i in colours[i].
QImage SolidStrip(int w, int h, const std::vector<QRgb>& colours);
QByteArray EncodeBmp(const QImage& image);

}  // namespace skintest
