/*
 * Makes Simplified Chinese the default locale and adds the toolkit's own translations to the
 * application object.
 */
#include "hall/program/HallLanguage.h"

#include "hall/program/Globals.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void CHallLanguage::Install() {
    static bool installed = false;
    if (installed) return;
    // Set before the work, so a catalogue that fails to load is not tried again.
    installed = true;
    // The web engine takes its page language from the default locale when it starts.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        // The application is the parent and deletes the translator, since installTranslator takes
        // no ownership.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(catalogue), folder))
            QCoreApplication::installTranslator(translator);
        else {
            g_LogFile.Log("[VelkClient]缺少界面译文：%s", catalogue);
            delete translator;
        }
    }
}
