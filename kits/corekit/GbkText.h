#pragma once
// The hall's narrow texts are GBK bytes (code page 936); Qt speaks UTF-16. Every kit converts
// through these two functions, so the code page lives in one place.

#include <QByteArray>
#include <QString>

#include <string>

// GBK bytes up to the NUL (or `length` bytes when given) as a QString. Null gives an empty string.
QString GbkToQString(const char* text, qsizetype length = -1);
inline QString GbkToQString(const std::string& text) { return GbkToQString(text.data(), static_cast<qsizetype>(text.size())); }
// A QString as GBK bytes; characters outside the code page come out in GB18030's four-byte form.
QByteArray QStringToGbk(const QString& text);
