// VelkClient: the hall program.

#include "hall/program/Globals.h"
#include "hall/program/HallLanguage.h"
#include "hall/program/QiyanPlazaApp.h"
#include "hall/app/PlazaWebBinding.h"
#include "hall/download/ClientUpdate.h"
#include "hall/profile/UserInfoSetDlg.h"

#include <QApplication>

#include <cstdlib>

#include <unistd.h>

int main(int argc, char* argv[]) {
    // The web engine's sandbox cannot start as root; ordinary users keep it.
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelkClient"));
    // The hall ends through its main window's close, not when the login dialog goes.
    QApplication::setQuitOnLastWindowClosed(false);
    CHallLanguage::Install();
    InstallClientUpdate();
    CPlazaWebBinding::Install();
    CUserInfoSetDlg::Install();
    if (!theApp.InitInstance()) {
        theApp.ExitInstance();
        return 0;
    }
    const int code = QApplication::exec();
    ReleaseDownLoadList();
    theApp.ExitInstance();
    return code;
}
