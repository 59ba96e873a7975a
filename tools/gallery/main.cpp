// The skin gallery: how a reviewer looks at the skin.
//
//   velk_gallery [--pack FILE] [--grab FILE.png]
//
// Without --pack it reads Res/Frame.dat beside the program. With --grab it saves a picture of
// the whole page and exits.

#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinAttribute.h"
#include "kits/skinkit/SkinRecordFile.h"
#include "kits/skinkit/SkinWndObject.h"
#include "tools/gallery/GalleryWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption packOption(QStringLiteral("pack"), QStringLiteral("The skin pack to show."), QStringLiteral("FILE"));
    QCommandLineOption grabOption(QStringLiteral("grab"), QStringLiteral("Save the page as a PNG file and exit."),
                                  QStringLiteral("FILE"));
    parser.addOption(packOption);
    parser.addOption(grabOption);
    // Handles --help and unknown options itself by ending the program, so the code below sees a
    // valid command line.
    parser.process(app);

    CSkinRecordFile record;
    // Must come before the window is built, because its constructor reads the skin's background
    // colour.
    CSkinAttribute::LoadSkinAttribute(&record);
    const QString packPath = parser.isSet(packOption) ? parser.value(packOption)
                                                      : QCoreApplication::applicationDirPath() + QStringLiteral("/Res/Frame.dat");
    CResData pack;
    if (!pack.LoadResFromData(packPath.toStdString())) {
        std::fprintf(stderr, "velk_gallery: %s\n", pack.GetLastError().c_str());
        return 1;
    }
    // Shares a pointer to the local pack through static state. It is set before the window loads
    // its images and taken back on both ways out below, while the pack still exists.
    CSkinWndObject::SetResData(&pack);

    CGalleryWindow window(pack);
    if (parser.isSet(grabOption)) {
        QWidget* page = window.GetPage();
        page->adjustSize();
        // The window is never shown in this mode, so nothing has given the page its final size. It
        // gets a width of at least 1100 and the full height its layout asks for, which puts the
        // entire page in the picture and not just a visible part.
        page->resize(std::max(page->width(), 1100), page->sizeHint().height());
        const bool saved = page->grab().save(parser.value(grabOption), "PNG");
        if (!saved) std::fprintf(stderr, "velk_gallery: cannot write %s\n", qPrintable(parser.value(grabOption)));
        CSkinWndObject::SetResData(nullptr);
        return saved ? 0 : 1;
    }
    window.show();
    const int code = app.exec();
    CSkinWndObject::SetResData(nullptr);
    return code;
}
