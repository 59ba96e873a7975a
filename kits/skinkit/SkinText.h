#pragma once
// The hall's narrow texts are GBK bytes (code page 936); Qt speaks UTF-16. Skinkit turns every
// narrow text it is handed through these two.

#include <QByteArray>
#include <QString>

namespace skin {

// GBK bytes up to the NUL, or at most maxBytes of them when maxBytes >= 0. Null gives "".
QString FromGbk(const char* text, qsizetype maxBytes = -1);
// The text as GBK bytes (GB18030 for characters outside GBK).
QByteArray ToGbk(const QString& text);

}  // namespace skin
