#include "hall/PlazaViewItem.h"

#include "hall/DlgLoginRedo.h"
#include "hall/Globals.h"
#include "hall/PlatformEvent.h"
#include "hall/QiyanPlazaApp.h"

#include <QDialog>

CPlazaViewItem::CPlazaViewItem(QWidget* parent) : QWidget(parent) {}

CPlazaViewItem::~CPlazaViewItem() {
    try {
        delete m_pDlgLogin;
    } catch (...) {
    }
    m_pDlgLogin = nullptr;
}

void* CPlazaViewItem::QueryInterface(const GUID& iid, DWORD version) {
    if (!VersionAccepted(version, VER_IPlazaViewItem)) return nullptr;
    if (iid == IID_IUnknownEx || iid == IID_IViewItem || iid == IID_IPlazaViewItem) return static_cast<IPlazaViewItem*>(this);
    return nullptr;
}

bool CPlazaViewItem::OnInitDialog() {
    // The service tree, the splitter, the tab strip and the home page are built here once they exist.
    if (g_pPlatformEvent != nullptr) g_pPlatformEvent->AddEventWindow(this);
    ShowLoginDialog();
    m_bInitialized = 1;
    return true;
}

bool CPlazaViewItem::ShowLoginDialog() {
    m_bLoggedOn = 0;
    PostHallCommand(this, IDM_LOGON_PLAZA);
    return true;
}

bool CPlazaViewItem::StartLogon() {
    g_GlobalAttemper.ShowStatus("正在检测大厅更新信息...", this);
    // The session chain starts here: proxy set-up, the configuration refresh, loading the two
    // service engines and the client version request, whose answer comes back as
    // WM_CLIENT_VERSION_RESULT. Until that chain is built, the request has no engine to ask and
    // fails as it does without one.
    PostHallMessage(this, WM_CLIENT_VERSION_RESULT, 0, 0);
    return true;
}

void CPlazaViewItem::BackToLogin(const char* message) {
    g_GlobalAttemper.HideStatus(this);
    CGlobalUnits::ShowMessageBox(message, "提示信息", 64, 1, 5, nullptr);
    g_bRelogin = 1;
    ShowLoginDialog();
}

LRESULT CPlazaViewItem::OnClientVersionResult(WPARAM wParam, LPARAM) {
    g_GlobalAttemper.HideStatus(this);
    if (wParam == 0) {
        g_LogFile.Log("[VelkClient]获得大厅更新信息失败！");
        BackToLogin("获得大厅更新信息失败，请再次尝试登陆！");
        return 0;
    }
    // The version comparison and the next steps belong to the session chain.
    return 0;
}

void CPlazaViewItem::OnLogonPlaza() {
    if (m_pDlgLogin == nullptr) m_pDlgLogin = new CDlgLoginRedo(this);
    if (!m_pDlgLogin->HasWindow()) m_pDlgLogin->Create();
    QDialog* window = m_pDlgLogin->GetWindow();
    window->show();
    window->activateWindow();
    window->raise();
}

void CPlazaViewItem::SetReloginFlag() { g_bRelogin = 1; }

void CPlazaViewItem::OnCancelConnect() {
    g_GlobalAttemper.HideStatus(this);
    ShowLoginDialog();
}

bool CPlazaViewItem::event(QEvent* event) {
    if (event->type() == kCommandEventType) {
        switch (static_cast<CHallMessageEvent*>(event)->m_wParam) {
            case IDM_LOGON_PLAZA: OnLogonPlaza(); return true;
            case IDM_CANCEL_CONNECT: OnCancelConnect(); return true;
            default: return true;
        }
    }
    if (event->type() == HallEventType(WM_CLIENT_VERSION_RESULT)) {
        auto* message = static_cast<CHallMessageEvent*>(event);
        OnClientVersionResult(message->m_wParam, message->m_lParam);
        return true;
    }
    // WM_LOGON_RESULT and the later results are handled by the session chain.
    return QWidget::event(event);
}
