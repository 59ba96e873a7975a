/*
 * Picks an image size suffix from a dpi value, inserts it into file names and reads the dpi of a
 * widget or the primary screen.
 */
#include "kits/skinkit/SkinDpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace skin {

const char* DpiSuffix(int dpiX) {
    if (dpiX < 120) return "";
    if (dpiX < 144) return "_125";
    if (dpiX < 192) return "_150";
    return "_200";
}

std::string DpiImageName(const std::string& name, int dpiX) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("\\/");
    // A dot before the last slash belongs to a folder: "a.b\c" at 120 dpi becomes "a.b\c_125".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + DpiSuffix(dpiX);
    return name.substr(0, dot) + DpiSuffix(dpiX) + name.substr(dot);
}

int ScreenDpiX(const QWidget* widget) {
    if (widget != nullptr) return widget->logicalDpiX();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchX() + 0.5) : 96;
}

}  // namespace skin
