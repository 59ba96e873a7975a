/*
 * Makes the hall's compiled-in pictures available and loads bitmaps, icons and the animation strip
 * from them by number. Both loaders register the resources first, so callers need no set-up call.
 */
#include "hall/HallResources.h"

#include <QFile>
#include <QString>

static void InitCompiledResources() {
#ifdef VELK_HAVE_HALL_RES
    Q_INIT_RESOURCE(velk_hall_res);
#endif
}

void InitHallResources() {
    // The static's initializer runs once, however often this is called.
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
    // For id 128 this tries 128.png, 128_16.png and 128_32.png; absent sizes are skipped, and with
    // none the icon stays empty.
    for (const QString& suffix : {QString(), QStringLiteral("_16"), QStringLiteral("_32")}) {
        const QString path = QStringLiteral(":/res/icon/%1%2.png").arg(id).arg(suffix);
        if (QFile::exists(path)) icon.addFile(path);
    }
    return icon;
}

const QImage& HallAnimationStrip() {
    static const QImage strip = [] {
        QImage image = LoadHallBitmap(137).convertToFormat(QImage::Format_ARGB32);
        // Magenta is the transparent colour: matching pixels become 0, alpha included. The
        // comparison masks alpha out.
        const QRgb key = qRgb(255, 0, 255);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF)) line[x] = 0;
        }
        return image;
    }();
    return strip;
}
