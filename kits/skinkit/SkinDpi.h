#pragma once
// Images that exist in several sizes are chosen by the screen's horizontal pixels per inch:
// the plain name below 120, "_125" below 144, "_150" below 192, "_200" from 192 on.

#include <string>

class QWidget;

namespace skin {

const char* DpiSuffix(int dpiX);
// "Frame\btnOk.bmp" at 144 dpi gives "Frame\btnOk_150.bmp".
std::string DpiImageName(const std::string& name, int dpiX);
// The horizontal logical pixels per inch of the screen the widget is on.
int ScreenDpiX(const QWidget* widget);

}  // namespace skin
