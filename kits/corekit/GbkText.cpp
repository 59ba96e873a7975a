#include "kits/corekit/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

// GB18030 gives every GBK character the same bytes and covers the rest of Unicode.
static constexpr const char* kCodePage = "GB18030";

QString GbkToQString(const char* text, qsizetype length)
{
    if (text == nullptr) return QString();
    if (length < 0) length = static_cast<qsizetype>(std::strlen(text));
    QStringDecoder decoder(kCodePage);
    return decoder.decode(QByteArrayView(text, length));
}

QByteArray QStringToGbk(const QString& text)
{
    QStringEncoder encoder(kCodePage);
    return encoder.encode(text);
}
