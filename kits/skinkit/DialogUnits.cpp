/*
 * Turns dialog units into pixels from the measured size of one font. Both constructors measure at
 * once, so the base units are ready before any conversion, and each conversion rounds through
 * MulDiv.
 */
#include "kits/skinkit/DialogUnits.h"

#include "kits/skinkit/SkinAttribute.h"

#include <QFontMetrics>

#include <cmath>

namespace {

// MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long half = (c < 0 ? -c : c) / 2;
    // Divides absolute values and puts the sign back, so halves move away from zero: -7 * 1 / 2
    // gives -(8 / 2) = -4.
    const long long q = (p >= 0) == (c > 0) ? (std::llabs(p) + half) / std::llabs(c) : -((std::llabs(p) + half) / std::llabs(c));
    return static_cast<int>(q);
}

}  // namespace

QFont CDialogUnits::DialogFont(const QString& face, int pointSize, int dpi) {
    CSkinAttribute::InstallFontSubstitutes();
    QFont font(face);
    font.setPixelSize(std::max(1, MulDiv(pointSize, dpi, 72)));
    return font;
}

CDialogUnits::CDialogUnits(const QString& face, int pointSize, int dpi) : m_Font(DialogFont(face, pointSize, dpi)) {
    Measure();
}

CDialogUnits::CDialogUnits(const QFont& font) : m_Font(font) { Measure(); }

void CDialogUnits::Measure() {
    const QFontMetrics metrics(m_Font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding 1 before halving rounds up: 338 / 26 = 13, then 14 / 2 = 7 for an average of 6.5.
    m_nBaseX = (letters / 26 + 1) / 2;
    m_nBaseY = metrics.ascent() + metrics.descent();
}

int CDialogUnits::ToPixelsX(int dialogUnits) const { return MulDiv(dialogUnits, m_nBaseX, 4); }
int CDialogUnits::ToPixelsY(int dialogUnits) const { return MulDiv(dialogUnits, m_nBaseY, 8); }

QRect CDialogUnits::MapDialogRect(int x, int y, int width, int height) const {
    // Windows maps the corners, so a width is the difference of two mapped edges.
    const int left = ToPixelsX(x), top = ToPixelsY(y);
    // With a horizontal base of 7, x = 2 and width = 2 map to the edges 4 and 7, so the width is
    // 3, while 2 units alone give 4.
    return QRect(left, top, ToPixelsX(x + width) - left, ToPixelsY(y + height) - top);
}
