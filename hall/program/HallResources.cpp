/*
 * Loads bitmaps and icons by building a resource path from their id, and prepares the animation
 * strip. Both loaders register the compiled-in resources first, so callers need no set-up order.
 * The strip falls back to a drawn picture, and both sources pass through the same colour-key step.
 */
#include "hall/program/HallResources.h"

#include <QFile>
#include <QPainter>
#include <QString>

#include <cmath>

// A function outside any namespace, because Q_INIT_RESOURCE declares an external function that
// would otherwise get the wrong scope.
static void InitCompiledResources() {
#ifdef VELK_HAVE_HALL_RES
    Q_INIT_RESOURCE(velk_hall_res);
#endif
}

void InitHallResources() {
    static const bool done = (InitCompiledResources(), true);
    (void)done;
}

QImage LoadHallBitmap(int id) {
    InitHallResources();
    return QImage(QStringLiteral(":/res/bitmap/%1.bmp").arg(id));
}

QIcon LoadHallIcon(int id) {
    InitHallResources();
    QIcon icon;
    for (const QString& suffix : {QString(), QStringLiteral("_16"), QStringLiteral("_32")}) {
        const QString path = QStringLiteral(":/res/icon/%1%2.png").arg(id).arg(suffix);
        // Id 128 tries 128.png, 128_16.png and 128_32.png; with none of them present the icon
        // stays null.
        if (QFile::exists(path)) icon.addFile(path);
    }
    return icon;
}

namespace {

// The strip drawn here when the program carries none: eight frames of a turning ring of dots on
// the key colour.
QImage DrawAnimationStrip() {
    QImage image(32 * 8, 32, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    // Smoothed edges would blend with the key colour and no longer match it exactly, leaving a
    // magenta fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (int frame = 0; frame < 8; ++frame) {
        for (int dot = 0; dot < 8; ++dot) {
            const double angle = (dot - frame) * 3.14159265358979 / 4;
            const int shade = 60 + 24 * ((dot - frame + 8) % 8);
            p.setBrush(QColor(shade / 3, shade / 2 + 40, std::min(255, shade + 60)));
            const int x = 32 * frame + 16 + static_cast<int>(std::lround(11 * std::cos(angle)));
            const int y = 16 + static_cast<int>(std::lround(11 * std::sin(angle)));
            p.drawEllipse(QPoint(x, y), 3, 3);
        }
    }
    return image;
}

}  // namespace

const QImage& HallAnimationStrip() {
    static const QImage strip = [] {
        QImage source = LoadHallBitmap(137);
        // A missing bitmap loads as a null image of width 0, so this test covers it as well as one
        // that is too small.
        if (source.width() < 32 * 8 || source.height() < 32) source = DrawAnimationStrip();
        QImage image = source.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = qRgb(255, 0, 255);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // The mask ignores alpha, and writing 0 makes the pixel fully transparent.
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF)) line[x] = 0;
        }
        return image;
    }();
    return strip;
}
