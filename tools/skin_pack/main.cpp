// Draws every skin image and writes them with the two resource lists that the build packs:
// Frame.qrc (the skin pack, Frame.dat) and HallRes.qrc (the program's bitmaps, icon, cursor).
// Files under Res/ (the hall's loose icons) are copied beside Frame.dat as they are.
//
//   velk_skin_pack OUTPUT_FOLDER

#include "tools/skin_pack/SkinCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

namespace {

// An 8-bit palette image of the picture: channel precision is lowered until at most 256 colours
// remain, so gradients keep their shape instead of being dithered.
QImage ToIndexed8(const QImage& source) {
    // RGB32 drops alpha and stores one 32-bit word a pixel, which is what the scan lines below are
    // read as.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    // Each pass starts over with one bit less per channel, and the first that fits wins. A picture
    // of 256 colours or fewer passes at 8 bits with its colours unchanged.
    for (int bits = 8; bits >= 3; --bits) {
        const int drop = 8 - bits;
        auto reduce = [drop](QRgb c) {
            auto ch = [drop](int v) {
                if (drop == 0) return v;
                const int q = (v >> drop) << drop;
                // Moves the value to the middle of its step. With 5 bits, drop is 3: 77 is cut to
                // 72 and becomes 76, and 255 becomes 252.
                return std::min(255, q + ((1 << drop) >> 1));
            };
            return qRgb(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)));
        };
        QVector<QRgb> table;
        QHash<QRgb, int> index;
        bool fits = true;
        for (int y = 0; y < rgb.height() && fits; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb c = reduce(line[x]);
                if (!index.contains(c)) {
                    // The 257th distinct colour ends the pass. The break leaves only this row; the
                    // outer loop stops on fits.
                    if (table.size() == 256) {
                        fits = false;
                        break;
                    }
                    index.insert(c, int(table.size()));
                    table.push_back(c);
                }
            }
        }
        if (!fits) continue;
        while (table.size() < 256) table.push_back(qRgb(0, 0, 0));  // a full table keeps 8 bits a pixel
        QImage out(rgb.size(), QImage::Format_Indexed8);
        out.setColorTable(table);
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            uchar* target = out.scanLine(y);
            // The same reduce filled the index, so every lookup finds its colour.
            for (int x = 0; x < rgb.width(); ++x) target[x] = static_cast<uchar>(index.value(reduce(line[x])));
        }
        return out;
    }
    // Reached only if 3 bits a channel, up to 512 colours, still give more than 256; Qt then picks
    // the palette.
    return rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile does not create folders. A failure here shows up when the open below fails.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    // QSaveFile remembers a failed write, so commit reports it too, and the target is replaced
    // only on success.
    return file.commit();
}

QByteArray Encode(const CSkinCatalog::Entry& entry) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The path's suffix picks the format; anything that is neither .bmp nor .ico is written as
    // PNG.
    const bool bmp = entry.path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
    const bool ico = entry.path.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive);
    QImage image = entry.image;
    if (bmp) image = entry.indexed ? ToIndexed8(image) : image.convertToFormat(QImage::Format_RGB32);
    if (ico) image = image.convertToFormat(QImage::Format_ARGB32);
    QImageWriter writer(&buffer, bmp ? "BMP" : (ico ? "ICO" : "PNG"));
    // An empty array means failure, and main tests for it.
    if (!writer.write(image)) return QByteArray();
    return bytes;
}

QByteArray Qrc(const std::vector<CSkinCatalog::Entry>& entries, bool pack) {
    QByteArray xml = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const auto& entry : entries) {
        if (entry.loose || entry.inPack != pack) continue;
        // rcc resolves these paths against the folder of the .qrc, so both lists must lie in the
        // output root.
        xml += "  <file>" + entry.path.toUtf8() + "</file>\n";
    }
    xml += "</qresource>\n</RCC>\n";
    return xml;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which loads the platform plugin. Offscreen needs no
    // display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object has taken Qt's own options out of argc.
    if (argc != 2) {
        std::fprintf(stderr, "usage: velk_skin_pack OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const auto entries = CSkinCatalog::Build();
    for (const auto& entry : entries) {
        const QByteArray bytes = Encode(entry);
        if (bytes.isEmpty() || !WriteFile(out + u'/' + entry.path, bytes)) {
            std::fprintf(stderr, "velk_skin_pack: cannot write %s\n", qPrintable(entry.path));
            return 1;
        }
    }
    // Written last, so the lists name only images that are already on disk.
    if (!WriteFile(out + QStringLiteral("/Frame.qrc"), Qrc(entries, true)) ||
        !WriteFile(out + QStringLiteral("/HallRes.qrc"), Qrc(entries, false))) {
        std::fprintf(stderr, "velk_skin_pack: cannot write the resource lists\n");
        return 1;
    }
    return 0;
}
