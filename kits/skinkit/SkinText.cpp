/*
 * Converts between narrow GBK text and QString through the GB18030 codec, which extends GBK.
 */
#include "kits/skinkit/SkinText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace skin {

QString FromGbk(const char* text, qsizetype maxBytes) {
    if (text == nullptr) return QString();
    // With a limit, strnlen never reads past maxBytes, so a full fixed-size field without a NUL is
    // fine.
    const qsizetype length =
        maxBytes < 0 ? qsizetype(std::strlen(text)) : qsizetype(::strnlen(text, static_cast<size_t>(maxBytes)));
    QStringDecoder decoder("GB18030");
    return decoder.decode(QByteArrayView(text, length));
}

QByteArray ToGbk(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

}  // namespace skin
