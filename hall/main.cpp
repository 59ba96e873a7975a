// VelkClient: the hall program.

#include "hall/Globals.h"
#include "hall/QiyanPlazaApp.h"
#include "hall/download/ClientUpdate.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelkClient"));
    // The hall ends through its main window's close, not when the login dialog goes.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallClientUpdate();
    if (!theApp.InitInstance()) {
        theApp.ExitInstance();
        return 0;
    }
    const int code = QApplication::exec();
    ReleaseDownLoadList();
    theApp.ExitInstance();
    return code;
}
