#include "hall/QiyanFrame.h"

#include "hall/Globals.h"
#include "hall/HallResources.h"

#include <QApplication>
#include <QCloseEvent>

CQiyanFrame::CQiyanFrame() : QWidget(nullptr, Qt::Window), m_PlazaViewItem(this) {
    setWindowTitle(QString());
    setWindowIcon(LoadHallIcon(128));
    g_pMainFrame = this;
}

CQiyanFrame::~CQiyanFrame() {
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

bool CQiyanFrame::OnCreate() {
    // The header, the tray icon and the view modes join here with the frame's own work.
    m_PlazaViewItem.OnInitDialog();
    return true;
}

void CQiyanFrame::BringToFront() {
    if (isMinimized()) showNormal();
    activateWindow();
    raise();
}

void CQiyanFrame::closeEvent(QCloseEvent* event) {
    // The logout steps of a logged-in session join here with the close procedure.
    g_GlobalAttemper.HideStatus(nullptr);
    event->accept();
    QApplication::quit();
}
