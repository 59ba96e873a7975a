#include "kits/corekit/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <mutex>

// GB18030 gives every GBK character the same bytes and covers the rest of Unicode.
static constexpr const char* kCodePage = "GB18030";

QString GbkToQString(const char* text, qsizetype length)
{
    if (text == nullptr) return QString();
    if (length < 0) length = static_cast<qsizetype>(std::strlen(text));
    // One decoder for all: making one per text cost more than decoding it (100,000 tree items).
    static std::mutex lock;
    static QStringDecoder decoder(kCodePage, QStringDecoder::Flag::Stateless);
    std::lock_guard<std::mutex> guard(lock);
    return decoder.decode(QByteArrayView(text, length));
}

QByteArray QStringToGbk(const QString& text)
{
    QStringEncoder encoder(kCodePage);
    return encoder.encode(text);
}
