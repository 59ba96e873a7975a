/*
 * Runs the plaza view and the login chain behind it. StartLogon refreshes the configuration, then
 * the results of the client version, logon, user data, service list and application version steps
 * arrive as events; event() gives each to its handler, which starts the next step or goes back to
 * the login dialog. The last handler marks the view logged on and wakes the heartbeat thread,
 * whose forced logout returns through event() too. Around this chain the code lays out and paints
 * the tree and web parts, starts desktop tools and keeps registry records. The login data is
 * shared through g_GlobalUnits.
 */
#include "hall/plaza/PlazaViewItem.h"

#include "common/AppConfig.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/plaza/ConfigRefresh.h"
#include "hall/plaza/DesktopTool.h"
#include "hall/program/ErrorText.h"
#include "hall/plaza/HeartbeatThread.h"
#include "hall/plaza/UserInfoGetterThread.h"
#include "hall/program/Globals.h"
#include "hall/program/PlatformEvent.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/program/QiyanPlazaApp.h"
#include "hall/tree/VersionText.h"
#include "kits/corekit/WinFileInfo.h"
#include "kits/skinkit/SkinTypes.h"
#include "kits/skinkit/SkinWndObject.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/com/ComClient.h"
#ifdef VELK_HAVE_HALL_TREE
#include "hall/tree/ServiceListLoader.h"
#include "hall/tree/ServerItemView.h"
#include "hall/tree/ServerListManager.h"
#include "hall/tree/ListServer.h"
#include "hall/tree/ListKind.h"
#include "hall/tree/ListType.h"
#include "kits/corekit/GbkText.h"
#endif

#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QMetaObject>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A static inside the function is built at its first use, so the prompt can be set before a view
// exists. It is one value for the whole process, not one per view.
CPlazaViewItem::UpdatePrompt& Prompt() {
    static CPlazaViewItem::UpdatePrompt prompt;
    return prompt;
}

// Starts with one empty part, so the result has at least one entry: "1.2.3" gives three parts,
// "1." gives "1" and an empty part, and an empty text gives one empty part. CompareClientVersion
// relies on this when it reads part 0.
std::vector<std::string> SplitAtDots(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The loaded libraries' own statics are destroyed at exit in reverse order of registration, so
// a library still mapped when the hall's loader globals go would run its unload code over its
// destroyed statics. Handlers registered after each load release the library first.
void ReleaseDataProcessEngine() {
    // These three pointers lead into the engine, so they are cleared before its library is
    // released; code that tests them for null then sees that the engine is gone.
    g_pDataProcessSink = nullptr;
    g_pLogonServiceRequest = nullptr;
    g_pPlazaFunctionGroup = nullptr;
    g_DataProcessEngineHelper.CloseInstance();
}
void ReleaseNamedPipeServer() { g_NamedPipeServerHelper.CloseInstance(); }
void ReleaseUserServiceEngine() { g_UserServiceEngineHelper.CloseInstance(); }

std::string UserAppConfigPath() { return std::string(g_GlobalUnits.m_szUserDirectory) + "/" + APPCONFIG_FILE_NAME; }

}  // namespace

// Creates each library once and may be called at every login: what is already loaded is skipped.
// If the session engine loads and the pipe server does not, the engine stays, and the next call
// tries the pipe server alone.
bool EnsureDataProcessEngine() {
    if (g_DataProcessEngineHelper.GetInterface() == nullptr) {
        if (!g_DataProcessEngineHelper.CreateInstance()) {
            g_LogFile.Log("[VelkClient]%s", g_DataProcessEngineHelper.m_szErrorText);
            return false;
        }
        std::atexit(ReleaseDataProcessEngine);
        IUnknownEx* engine = g_DataProcessEngineHelper.GetInterface();
        // QueryInterface hands back an untyped pointer, so each cast must name the same interface
        // as the id in its call; the compiler cannot notice a mismatch.
        g_pDataProcessSink = static_cast<IDataProcessSink*>(engine->QueryInterface(IID_IDataProcessSink, VER_IDataProcessSink));
        g_pLogonServiceRequest =
            static_cast<ILogonServiceRequest*>(engine->QueryInterface(IID_ILogonServiceRequest, VER_ILogonServiceRequest));
        g_pPlazaFunctionGroup =
            static_cast<IPlazaFunctionGroup*>(engine->QueryInterface(IID_IPlazaFunctionGroup, VER_IPlazaFunctionGroup));
    }
    if (g_NamedPipeServerHelper.GetInterface() == nullptr) {
        if (!g_NamedPipeServerHelper.CreateInstance()) {
            g_LogFile.Log("[VelkClient]%s", g_NamedPipeServerHelper.m_szErrorText);
            return false;
        }
        // Registered after the session engine's: the pipe server, which calls it, goes first.
        std::atexit(ReleaseNamedPipeServer);
        if (g_pDataProcessSink != nullptr) g_NamedPipeServerHelper->SetSink(g_pDataProcessSink);
    }
    return true;
}

// The exit handler is registered only after a successful creation, so repeated calls do not add
// another one while the library is loaded.
bool EnsureUserServiceEngine() {
    if (g_UserServiceEngineHelper.GetInterface() != nullptr) return true;
    if (g_UserServiceEngineHelper.CreateInstance()) {
        std::atexit(ReleaseUserServiceEngine);
        return true;
    }
    g_LogFile.Log("[VelkClient]%s", g_UserServiceEngineHelper.m_szErrorText);
    return false;
}

// False when the pipe server's library is not loaded or does not start. OnAppVersionsResult
// ignores the result, so a login completes without the pipe.
bool StartPipeService() {
    INamedPipeServerEngine* pipe = g_NamedPipeServerHelper.GetInterface();
    return pipe != nullptr && pipe->Start(0);
}

// The three workers exist from the start because the login steps use them without a null test. The
// splitter and the tree come later, in OnInitDialog, and the login dialog in OnLogonPlaza.
CPlazaViewItem::CPlazaViewItem(QWidget* parent)
    : QWidget(parent),
      m_UserInfoGetterThread(std::make_unique<CUserInfoGetterThread>()),
      m_ConfigRefresh(std::make_unique<CConfigRefresh>()),
      m_HeartbeatThread(std::make_unique<CHeartbeatThread>()) {}

CPlazaViewItem::~CPlazaViewItem() {
    // The home page outlives this part of the view for a moment: it must not call back.
    if (m_WebParts.setDocumentCompleteSink) m_WebParts.setDocumentCompleteSink(nullptr);
    // Undoes the locks that LoadTreeTopBar took; the flag keeps lock and unlock in pairs when the
    // pictures were not loaded.
    if (m_bTreeTopBarLocked) {
        m_ImageTreeTopBar.UnLockResource();
        m_ImageTreeTopBarL.UnLockResource();
    }
    // The workers post to this view: they end before it goes.
    m_HeartbeatThread->Shutdown();
    m_UserInfoGetterThread->TerminateThread(0);
    try {
        delete m_pDlgLogin;
    } catch (...) {
    }
    m_pDlgLogin = nullptr;
    // The tree goes with the view: the model must not feed it afterwards.
    if (m_ServerItemView && g_GlobalUnits.m_ServerListManager.GetServerListSink() == m_ServerItemView.get()) {
        g_GlobalUnits.m_ServerListManager.SetServerListSink(nullptr);
    }
}

// One version test covers all three ids, and each id gets the same IPlazaViewItem pointer.
void* CPlazaViewItem::QueryInterface(const GUID& iid, DWORD version) {
    if (!VersionAccepted(version, VER_IPlazaViewItem)) return nullptr;
    if (iid == IID_IUnknownEx || iid == IID_IViewItem || iid == IID_IPlazaViewItem) return static_cast<IPlazaViewItem*>(this);
    return nullptr;
}

void CPlazaViewItem::SetUpdatePrompt(UpdatePrompt prompt) { Prompt() = std::move(prompt); }

namespace {
CPlazaViewItem::WebPartsMaker& Maker() {
    static CPlazaViewItem::WebPartsMaker maker;
    return maker;
}
}  // namespace

// Has to be called before OnInitDialog, which asks the maker for the web parts; without a maker
// the view runs with empty hooks, so their users test them first.
void CPlazaViewItem::SetWebPartsMaker(WebPartsMaker maker) { Maker() = std::move(maker); }

const char* CPlazaViewItem::GetPortalURL() const { return g_GlobalUnits.m_szHomeURL; }

// Builds the view's children, connects them to each other and to the service list, then asks for
// the login dialog. A further call keeps the splitter, the tree and the web parts that already
// exist.
bool CPlazaViewItem::OnInitDialog() {
    InitPlayedRecord();
    if (!m_Splitter) {
        // The first placement, as the dialog lays them out (units at 2x), until the first size.
        m_Splitter = std::make_unique<CSkinSplitter>(SplitterType_Vor, nullptr, this);
        m_Splitter->setGeometry(354, 14, 10, 618);
        // The tree is held by a smart pointer and is also a child of this widget. Members are
        // destroyed before the QWidget base deletes its children, and a destroyed child leaves its
        // parent's list, so it is deleted once.
        m_ServerItemView = std::make_unique<CServerItemView>(this);
        m_ServerItemView->setGeometry(14, 14, 334, 618);
    }
    if (m_WebParts.controlBar == nullptr && m_WebParts.homePage == nullptr && Maker()) m_WebParts = Maker()(*this);
    m_Splitter->SetSplitterSink(this);
    // Bounds for dragging the splitter; its first position of 354 lies between them.
    m_Splitter->SetSplitterRange(275, 660);
    m_Splitter->EnableSplitter(true);
    m_Splitter->show();
    if (m_WebParts.controlBar != nullptr) m_WebParts.controlBar->setParent(this);
    if (m_WebParts.homePage != nullptr) m_WebParts.homePage->setParent(this);
    if (m_WebParts.setDocumentCompleteSink) m_WebParts.setDocumentCompleteSink(this);
    if (m_WebParts.activatePlaza) m_WebParts.activatePlaza();
    if (m_WebParts.controlBar != nullptr) m_WebParts.controlBar->show();
    m_ServerItemView->InitServerItemView(this);
    m_ServerItemView->show();
    // Connected after the tree has been initialised, since the service list feeds it from here on.
    // The destructor takes the sink away again.
    g_GlobalUnits.m_ServerListManager.SetServerListSink(m_ServerItemView.get());
    if (g_pPlatformEvent != nullptr) g_pPlatformEvent->AddEventWindow(this);
    LoadTreeTopBar();
    ShowLoginDialog();
    // Set last: Layout returns at once while this is 0, so a resize during the set-up does not
    // move children that are only half prepared.
    m_bInitialized = 1;
    return true;
}

// Clearing m_bLoggedOn is also the signal by which the heartbeat thread sees the end of a session.
// The dialog is opened by a posted command, so the calling handler finishes first.
bool CPlazaViewItem::ShowLoginDialog() {
    m_bLoggedOn = 0;
    PostHallCommand(this, IDM_LOGON_PLAZA);
    return true;
}

// The proxy comes from the AppConfig.ini of the moment, before the refresh may replace that file.
// The callback can capture this because the view owns m_ConfigRefresh; it may run before Start
// returns.
bool CPlazaViewItem::StartLogon() {
    m_ConfigRefresh->SetupProxy(UserAppConfigPath());
    g_GlobalAttemper.ShowStatus("正在检测大厅更新信息...", this);
    m_ConfigRefresh->Start(g_GlobalUnits.m_szWorkDirectory, g_GlobalUnits.m_szUserDirectory, [this] { ContinueLogon(); });
    return true;
}

// Runs after a refresh that failed as well as after one that worked, as both end in the same
// callback.
void CPlazaViewItem::ContinueLogon() {
    // A missing library shows up at the step that needs it.
    EnsureDataProcessEngine();
    EnsureUserServiceEngine();
    m_UserInfoGetterThread->QueryClientVersion(this);
}

// Common way back for a failed login step. g_bRelogin is set before the command is posted, so
// OnLogonPlaza already finds it set.
void CPlazaViewItem::BackToLogin(const char* message) {
    g_GlobalAttemper.HideStatus(this);
    CGlobalUnits::ShowMessageBox(message, "提示信息", 64, 1, 5, nullptr);
    g_bRelogin = 1;
    ShowLoginDialog();
}

ClientUpdateKind CPlazaViewItem::CompareClientVersion(const std::string& own, const std::string& server) {
    if (own == server) return ClientUpdateKind::None;
    const std::vector<std::string> mine = SplitAtDots(own);
    const std::vector<std::string> theirs = SplitAtDots(server);
    if (mine.size() != theirs.size()) return ClientUpdateKind::Mandatory;
    // Parts of two dotted numbers compare as numbers ("10" above "9"); other texts byte-wise.
    const bool numeric = CVersionText::IsDottedNumber(own) && CVersionText::IsDottedNumber(server);
    auto part = [&](std::size_t i) { return CVersionText::ComparePart(mine[i], theirs[i], numeric); };
    if (part(0) < 0) return ClientUpdateKind::Mandatory;
    // A higher own part settles it, whatever follows. The size test also stops the comparison when
    // the parts run out, so mine and theirs, equal in length, are not read past their ends. Parts
    // after the fourth are not compared.
    if (part(0) != 0 || mine.size() < 2) return ClientUpdateKind::None;
    if (part(1) < 0) return ClientUpdateKind::Mandatory;
    if (part(1) != 0 || mine.size() < 3) return ClientUpdateKind::None;
    if (part(2) < 0) return ClientUpdateKind::Optional;
    if (part(2) != 0 || mine.size() < 4) return ClientUpdateKind::None;
    if (part(3) < 0) return ClientUpdateKind::Optional;
    return ClientUpdateKind::None;
}

// The pointer in wParam carries the server's answer, and null means that the query failed. The
// later result handlers, apart from the logon result, which is a plain code, follow the same rule.
LRESULT CPlazaViewItem::OnClientVersionResult(WPARAM wParam, LPARAM) {
    g_GlobalAttemper.HideStatus(this);
    auto* server = reinterpret_cast<tagClientVersion*>(wParam);
    if (server == nullptr) {
        g_LogFile.Log("[VelkClient]获得大厅更新信息失败！");
        BackToLogin("获得大厅更新信息失败，请再次尝试登陆！");
        return 0;
    }
    const std::string own = CGlobalUnits::GetExeVersion();
    const ClientUpdateKind kind = CompareClientVersion(own, server->Version);
    if (kind != ClientUpdateKind::None) {
        // Without a prompt even a mandatory update is merely logged and the login goes on. With
        // one, IDOK ends the chain here, a refused mandatory update closes the hall, and a refused
        // optional one falls through to the logon check.
        if (!Prompt()) {
            g_LogFile.Log("[VelkClient]大厅版本%s低于%s，无法打开更新窗口", own.c_str(), server->Version.c_str());
        } else if (Prompt()(kind, *server, own) == IDOK) {
            return 0;  // the update download has started
        } else if (kind == ClientUpdateKind::Mandatory) {
            std::memset(&g_GlobalUnits.m_UserData, 0, sizeof(g_GlobalUnits.m_UserData));
            // Queued, so the frame closes from the event loop after this handler has returned and
            // not while it is still running.
            if (g_pMainFrame != nullptr) QMetaObject::invokeMethod(g_pMainFrame, "close", Qt::QueuedConnection);
            return 0;
        }
    }
    StartLogonCheck();
    return 0;
}

void CPlazaViewItem::StartLogonCheck() {
    g_GlobalAttemper.ShowStatus("正在验证登录信息...", this);
    // Without a dialog there are no credentials to check. A nonzero code is posted instead, so
    // this case takes the same failure path through OnLogonResult as a refused login.
    if (m_pDlgLogin != nullptr)
        m_pDlgLogin->StartLoginThread();
    else
        PostHallMessage(this, WM_LOGON_RESULT, 10055, 0);
}

LRESULT CPlazaViewItem::OnLogonResult(WPARAM wParam, LPARAM) {
    // Cut to unsigned before the change to int: a code of -1 that travelled as 4294967295 becomes
    // -1 again, whatever the width of WPARAM.
    const int code = static_cast<int>(static_cast<unsigned>(wParam));
    if (code != 0) {
        const std::string text = GetErrorText(code);
        g_LogFile.Log("[VelkClient]用户登录验证失败！info:%s", text.c_str());
        BackToLogin(text.c_str());
        return 0;
    }
    g_LogFile.Log("[VelkClient]用户登录验证成功！");
    g_GlobalAttemper.ShowStatus("正在读取用户信息...", this);
    // The account comes from the dialog object, which therefore has to keep its fields after the
    // check.
    m_UserInfoGetterThread->QueryUserInfo(m_pDlgLogin != nullptr ? m_pDlgLogin->m_szAccount : "", this);
    return 0;
}

LRESULT CPlazaViewItem::OnUserInfoResult(WPARAM wParam, LPARAM) {
    auto* info = reinterpret_cast<tagUserInfo*>(wParam);
    if (info == nullptr) {
        g_LogFile.Log("[VelkClient]获得用户信息失败！");
        BackToLogin("获得用户信息失败，请再次尝试登陆！");
        return 0;
    }
    g_LogFile.Log("[VelkClient]获得用户信息成功！");
    const char* account = m_pDlgLogin != nullptr ? m_pDlgLogin->m_szAccount : "";
    const char* password = m_pDlgLogin != nullptr ? m_pDlgLogin->m_szPassword : "";
    // Filled in before the user-info dialog gets the data, so that dialog shows an account even
    // when the answer left it out.
    if (info->Account.empty()) info->Account = account;
    if (auto* frame = dynamic_cast<CQiyanFrame*>(parentWidget()); frame != nullptr && frame->m_pUserInfoSetDlg != nullptr)
        frame->m_pUserInfoSetDlg->SetUserInfo(info);
    tagHallUserData& user = g_GlobalUnits.m_UserData;
    // atoi gives 0 for an empty or non-numeric text, and the cast keeps the low 16 bits: "12"
    // gives 12, "65537" gives 1. The gender below keeps 8 bits in the same way.
    user.wFaceID = static_cast<WORD>(std::atoi(info->ImageID.c_str()));
    user.cbGender = static_cast<BYTE>(std::atoi(info->Sex.c_str()));
    // Account and password are kept for the web login form, which AutoFillLoginForm and
    // OnDocumentComplete fill from m_UserData. A forced logout wipes them.
    CopyCut(user.szAccount, account);
    CopyCut(user.szPassword, password);
    CopyCut(user.szNickName, info->NickName.c_str());
    CopyCut(user.szSignature, info->Quotation.c_str());
    g_GlobalAttemper.ShowStatus("正在读取服务列表信息...", this);
    m_UserInfoGetterThread->QueryServiceList(this);
    return 0;
}

// First half of filling the tree: the services are added here, and their versions follow in
// OnAppVersionsResult. Null is a failure, while an empty list lets the login go on.
LRESULT CPlazaViewItem::OnServiceListResult(WPARAM wParam, LPARAM) {
    auto* services = reinterpret_cast<std::vector<tagServiceInfo>*>(wParam);
    if (services == nullptr) {
        g_LogFile.Log("[VelkClient]获得服务列表信息失败！");
        BackToLogin("获得服务列表信息失败，请再次尝试登陆！");
        return 0;
    }
    g_LogFile.Log("[VelkClient]获得服务列表信息成功！");
#ifdef VELK_HAVE_HALL_TREE
    // Read in place: the list stays as it is until the next list request, which only this
    // chain makes, after this handler; a copy would hold a long list twice.
    CServiceListLoader::AddServiceList(g_GlobalUnits.m_ServerListManager, *services);
#endif
    g_GlobalAttemper.ShowStatus("正在读取服务版本信息...", this);
    m_UserInfoGetterThread->QueryAllAppVersions(this);
    return 0;
}

// Last step of the login: completes the tree, opens the portal page, marks the session as running
// and shows the frame. An earlier failure never gets here, so nothing below has to be undone by
// BackToLogin.
LRESULT CPlazaViewItem::OnAppVersionsResult(WPARAM wParam, LPARAM) {
    auto* versions = reinterpret_cast<std::vector<tagAppVersion>*>(wParam);
    if (versions == nullptr) {
        BackToLogin("获得应用版本信息失败，请再次尝试登陆！");
        return 0;
    }
#ifdef VELK_HAVE_HALL_TREE
    CServiceListLoader::ApplyAppVersions(g_GlobalUnits.m_ServerListManager, *versions);  // in place, as above
    CServiceListLoader::ExpandAll(g_GlobalUnits.m_ServerListManager);
#endif
    if (m_ServerItemView) m_ServerItemView->SelectItem(m_ServerItemView->GetChildItem(nullptr, 0));
    StartPipeService();
    // Read at this point because the refresh at the start of this login may have brought a new
    // AppConfig.ini with another home page.
    const std::string home = ReadIniString(UserAppConfigPath(), SECTION_PLAZA, KEY_PLAZA_HOME);
    g_GlobalUnits.SetHomeURL(home.c_str());
    const tagHallUserData& user = g_GlobalUnits.m_UserData;
    AutoFillLoginForm(user.szAccount, user.szPassword);
    // The page loads later than this handler runs: the completed portal page is filled then,
    // at every login, not only at the first one.
    if (m_WebParts.setDocumentCompleteSink) m_WebParts.setDocumentCompleteSink(this);
    NavigateWebPage(GetPortalURL());
    g_GlobalUnits.SetLoggedIn(true);
    // Must be 1 before g_hLogonEvent is set. A heartbeat thread woken earlier would read 0, take
    // the session for ended, reset the event and go back to waiting while the user is logged on.
    m_bLoggedOn = 1;
    auto* frame = dynamic_cast<CQiyanFrame*>(window());
    // A new session asks again before it is closed, whatever ended the one before.
    if (frame != nullptr) frame->m_bSkipCloseConfirm = false;
    // Saved only once the whole chain has succeeded, not right after the password was accepted.
    if (m_pDlgLogin != nullptr) m_pDlgLogin->SaveLogonInfo();
    g_hLogonEvent.Set();
    // Called at every login. If a heartbeat thread from an earlier login still runs, the event
    // above has woken it, and the new thread ends at once because the other one holds the
    // process-wide mutex.
    m_HeartbeatThread->StartHeartbeatThread(this, frame != nullptr ? &frame->m_bExitHeartbeat : nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    g_GlobalAttemper.HideStatus(this);
    AutoFillLoginForm(user.szAccount, user.szPassword);
    if (frame != nullptr) {
        frame->MaximizeToWorkArea();
        frame->show();
        frame->raise();
        frame->activateWindow();
        frame->setFocus(Qt::ActiveWindowFocusReason);
        frame->repaint();
    }
    return 0;
}

// Window part of a forced logout, run on the GUI thread while the heartbeat thread waits in
// EndSession. That thread has already logged out at the gateway and stopped the pipe server.
void CPlazaViewItem::OnHeartbeatLogout(int code) {
    // The rooms first: they point at services of the tree.
    if (m_WebParts.closeAllViewItem) m_WebParts.closeAllViewItem();
    // The order matters up to here and after: the tree is emptied while the frame is still
    // visible, then the user data goes, and the login dialog is asked for at the end.
    EmptyServiceTree();
    std::memset(&g_GlobalUnits.m_UserData, 0, sizeof(g_GlobalUnits.m_UserData));
    auto* frame = dynamic_cast<CQiyanFrame*>(window());
    if (frame != nullptr) {
        // The matching toggle leaves a single-part view first; the test after it forces the normal
        // mode if the toggle ended elsewhere. The next login thus starts with tree and page side
        // by side.
        if (frame->m_nViewMode == VIEW_MODE_TREE)
            frame->ToggleTreeOnlyMode();
        else if (frame->m_nViewMode == VIEW_MODE_WEB)
            frame->ToggleWebOnlyMode();
        if (frame->m_nViewMode != VIEW_MODE_NORMAL) frame->SetViewMode(VIEW_MODE_NORMAL);
        frame->m_rcNormal = CQiyanFrame::CenteredNormalRect(frame->GetWorkArea());
    }
    g_GlobalUnits.SetLoggedIn(false);
    g_nDockSide = 0;
    if (frame != nullptr) {
        frame->m_bSkipNormalRect = true;
        frame->hide();
    }
    // Two codes have a message. A logout after five unanswered heartbeats arrives with
    // HEARTBEAT_NO_ANSWER and goes to the login dialog without one.
    if (code == HEARTBEAT_TAKEN_OVER)
        CGlobalUnits::ShowMessageBox("您的账户已在异地登录，如非本人操作请及时修改您的密码，或再次登录大厅！ ", "栖岩大厅", 64, 0, 0, frame);
    else if (code == HEARTBEAT_NETWORK_LOST)
        CGlobalUnits::ShowMessageBox("由于网络原因无法联系服务器，请重新登录！ ", "栖岩大厅", 64, 0, 0, frame);
    SetReloginFlag();
    // This clears m_bLoggedOn before the event is destroyed and the heartbeat thread is released,
    // so its next check finds the user logged out and sends nothing more.
    ShowLoginDialog();
    if (frame != nullptr) frame->m_bSkipCloseConfirm = true;
    // Still in time for the dialog: its command is only posted above and runs after this handler,
    // when the option is already off.
    g_GlobalOption.m_bAutoLogin = 0;
}

// The dialog object is made once and reused, while its window is created again whenever it is
// gone. The later login steps read the account and password from the object.
void CPlazaViewItem::OnLogonPlaza() {
    if (m_pDlgLogin == nullptr) m_pDlgLogin = new CDlgLoginRedo(this);
    if (!m_pDlgLogin->HasWindow()) m_pDlgLogin->Create();
    QDialog* window = m_pDlgLogin->GetWindow();
    window->show();
    window->activateWindow();
    window->raise();
}

void CPlazaViewItem::SetReloginFlag() { g_bRelogin = 1; }

// Unlike BackToLogin, a cancelled attempt shows no message and leaves g_bRelogin as it is.
void CPlazaViewItem::OnCancelConnect() {
    g_GlobalAttemper.HideStatus(this);
    ShowLoginDialog();
}

// Entry point for what the workers and the hall post to the view. The casts rest on the event type
// alone, so a type must be posted with its own event class. Unknown commands are swallowed; other
// types go on to QWidget, which needs them for painting, resizing and showing.
bool CPlazaViewItem::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == kCommandEventType) {
        switch (static_cast<CHallMessageEvent*>(event)->m_wParam) {
            case IDM_LOGON_PLAZA: OnLogonPlaza(); return true;
            case IDM_CANCEL_CONNECT: OnCancelConnect(); return true;
            default: return true;
        }
    }
    if (type == HallEventType(WM_PLATFORM_EVENT)) {
        auto* message = static_cast<CHallMessageEvent*>(event);
        OnPlatformEvent(message->m_wParam, message->m_lParam);
        return true;
    }
    if (type == kHeartbeatLogoutEventType) {
        OnHeartbeatLogout(static_cast<CHeartbeatLogoutEvent*>(event)->m_nCode);
        return true;
    }
    using Handler = LRESULT (CPlazaViewItem::*)(WPARAM, LPARAM);
    // One row for each login result, built at the first call. A new step needs a row here and a
    // handler with the same signature.
    static const struct {
        UINT message;
        Handler handler;
    } kResults[] = {
        {WM_CLIENT_VERSION_RESULT, &CPlazaViewItem::OnClientVersionResult}, {WM_LOGON_RESULT, &CPlazaViewItem::OnLogonResult},
        {WM_USER_INFO_RESULT, &CPlazaViewItem::OnUserInfoResult},           {WM_SERVICE_LIST_RESULT, &CPlazaViewItem::OnServiceListResult},
        {WM_APP_VERSIONS_RESULT, &CPlazaViewItem::OnAppVersionsResult},
    };
    for (const auto& entry : kResults) {
        if (type == HallEventType(entry.message)) {
            auto* message = static_cast<CHallMessageEvent*>(event);
            (this->*entry.handler)(message->m_wParam, message->m_lParam);
            return true;
        }
    }
    return QWidget::event(event);
}

// Looks at the direct parent only; a view that is not placed in the frame itself counts as normal
// mode.
int CPlazaViewItem::GetViewMode() const {
    const auto* frame = dynamic_cast<const CQiyanFrame*>(parentWidget());
    return frame != nullptr ? frame->m_nViewMode : VIEW_MODE_NORMAL;
}

// The plaza page is brought forward even when url is null; then it keeps what it shows.
void CPlazaViewItem::NavigateWebPage(const char* url) {
    if (m_WebParts.activatePlaza) m_WebParts.activatePlaza();
    if (url != nullptr && m_WebParts.navigate) m_WebParts.navigate(url);
}

void CPlazaViewItem::LayoutForPlaza(int cx, int cy) { Layout(false, cx, cy); }

void CPlazaViewItem::LayoutForRoom(int cx, int cy) { Layout(true, cx, cy); }

// Places the children for the current view mode. The splitter keeps its x and gets a new height,
// and that x divides the width between tree and page.
void CPlazaViewItem::Layout(bool bRoom, int cx, int cy) {
    // Empty sizes are refused because the subtractions below would give the children negative
    // widths or heights.
    if (m_bInitialized == 0 || cx == 0 || cy == 0 || !m_Splitter) return;
    const int s = m_Splitter->geometry().left();
    m_Splitter->setGeometry(s, 2, 10, cy - 2);
    // All moves land in one repaint.
    setUpdatesEnabled(false);
    QWidget* web = bRoom && m_WebParts.activeView ? m_WebParts.activeView() : nullptr;
    const int webBottom = bRoom ? 31 : 32;
    auto place = [](QWidget* w, int x, int y, int width, int height) {
        if (w != nullptr) w->setGeometry(x, y, width, height);
    };
    // For a plaza of 1000 by 600 with the splitter at 354, normal mode puts the tree at 0,31 with
    // 354 by 569, the control bar at 364,0 with 636 by 31, and the home page at 364,31 with 636 by
    // 568. In a room the page is one pixel higher, 569.
    switch (GetViewMode()) {
    case VIEW_MODE_NORMAL:
        place(m_ServerItemView.get(), 0, 31, s, cy - 31);
        place(m_WebParts.controlBar, s + 10, 0, cx - s - 10, 31);
        place(bRoom ? web : m_WebParts.homePage, s + 10, 31, cx - s - 10, cy - webBottom);
        break;
    case VIEW_MODE_TREE:
        place(m_ServerItemView.get(), 0, 31, cx, cy - 31);
        break;
    case VIEW_MODE_WEB:
        place(m_WebParts.controlBar, 0, 0, cx, 31);
        // A room without an active view falls back to the home page here. In normal mode place()
        // skips the null widget, and the page area is left as it was.
        if (bRoom && web == nullptr) web = m_WebParts.homePage;
        place(bRoom ? web : m_WebParts.homePage, 0, 31, cx, cy - webBottom);
        break;
    default:
        break;
    }
    setUpdatesEnabled(true);
    update();
}

void CPlazaViewItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnSize(width(), height());
}

// The arrow buttons are placed by the frame after the layout, since they depend on where the
// children now lie.
void CPlazaViewItem::OnSize(int cx, int cy) {
    if (m_bRoomActive != 0) {
        LayoutForRoom(cx, cy);
    } else {
        LayoutForPlaza(cx, cy);
    }
    if (auto* frame = dynamic_cast<CQiyanFrame*>(parentWidget())) frame->RepositionArrowButtons();
}

// The new position needs no argument: Layout reads it from the splitter's own geometry.
bool CPlazaViewItem::OnSplitterMoved() {
    OnSize(width(), height());
    return true;
}

// Shows a service's help page or, when it has none, its shop page; with neither the current page
// stays. The genre test comes first because it is what makes the cast to CListServer valid.
bool CPlazaViewItem::OnItemLeftClick(CListItem* pListItem, HTREEITEM, CSkinTreeCtrl*) {
    if (pListItem == nullptr || pListItem->GetItemGenre() != ITEM_GENRE_SERVER) return true;
    const tagListServerInfo& info = static_cast<CListServer*>(pListItem)->m_ListServerInfo;
    if (info.szBSHelp[0] != 0) {
        NavigateWebPage(info.szBSHelp);
    } else if (info.szShopUrl[0] != 0) {
        NavigateWebPage(info.szShopUrl);
    }
    return true;
}

// Kind nodes may be desktop tools, which OpenToolItem checks further; services are handed to the
// web parts. Other nodes do nothing.
bool CPlazaViewItem::OnItemLeftDoubleClick(CListItem* pListItem, HTREEITEM, CSkinTreeCtrl*) {
    if (pListItem == nullptr) return true;
    switch (pListItem->GetItemGenre()) {
    case ITEM_GENRE_KIND:
        OpenToolItem(pListItem);
        break;
    case ITEM_GENRE_SERVER:
        if (m_WebParts.openServerItem) m_WebParts.openServerItem(static_cast<CListServer*>(pListItem));
        break;
    default:
        break;
    }
    return true;
}

void CPlazaViewItem::LoadTreeTopBar() {
    // The flag lets the pictures be loaded and locked once, and it tells the destructor that there
    // is something to unlock.
    if (m_bTreeTopBarLocked) return;
    unsigned long barSize = 0, endSize = 0;
    unsigned char* bar = CSkinWndObject::ReadSkinData("Frame\\FRAME_BG_TREE_TOPBAR.bmp", barSize);
    unsigned char* end = CSkinWndObject::ReadSkinData("Frame\\FRAME_BG_TREE_TOPBAR_L.bmp", endSize);
    if (bar == nullptr || end == nullptr) return;
    // Drawn on every paint: kept decoded for the view's life.
    m_ImageTreeTopBar.SetLoadInfo(bar, static_cast<long>(barSize), true);
    m_ImageTreeTopBarL.SetLoadInfo(end, static_cast<long>(endSize), true);
    m_ImageTreeTopBar.LockResource();
    m_ImageTreeTopBarL.LockResource();
    m_bTreeTopBarLocked = true;
}

void CPlazaViewItem::paintEvent(QPaintEvent*) {
    // One pass into a buffer, copied at once: nothing flickers while the strip is drawn.
    QPixmap buffer(size());
    QPainter painter(&buffer);
    painter.fillRect(rect(), ColorFromRef(m_crBackground));
    const int tree = m_ServerItemView ? m_ServerItemView->width() : 0;
    // The strip is drawn once at its own size and then extended. If it is 200 pixels wide and the
    // tree 334, its columns 100 to 199 are stretched over the 134 pixels from 200 to 333. A tree
    // no wider than the strip needs no stretching.
    if (m_ImageTreeTopBar.IsLoaded()) {
        const int w = m_ImageTreeTopBar.GetWidth(), h = m_ImageTreeTopBar.GetHeight();
        m_ImageTreeTopBar.BitBlt(&painter, 0, 0);
        // Its right half stretched up to the tree's right edge.
        if (tree > w) m_ImageTreeTopBar.StretchBlt(&painter, w, 0, tree - w, h, w / 2, 0, w / 2, h);
    }
    QFont font(GbkToQString("宋体"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(28, 47, 80));
    // drawText takes the baseline as y, so the font's ascent is added to put the top of the text
    // at 12.
    painter.drawText(QPoint(19, 12 + painter.fontMetrics().ascent()), GbkToQString("软件列表"));
    if (m_ImageTreeTopBarL.IsLoaded()) m_ImageTreeTopBarL.BitBlt(&painter, tree, 0);
    // The buffer's painter has to end before the pixmap is drawn, so that its drawing is complete
    // and the pixmap is free to be read.
    painter.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}

// Set at each show, on whichever top-level window holds the view by then.
void CPlazaViewItem::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QWidget* top = window()) top->setWindowTitle(GbkToQString("栖岩大厅"));
}

// ---- the view's tasks: desktop tools, installation events, played records, the web login ----

void CPlazaViewItem::EmptyServiceTree() {
#ifdef VELK_HAVE_HALL_TREE
    // The rows hand out pointers to the manager's items, as the click handlers show, so the rows
    // go before the list is cleared.
    if (m_ServerItemView) m_ServerItemView->DeleteAllItems();
    g_GlobalUnits.m_ServerListManager.ClearServerList();
#endif
}

void CPlazaViewItem::OpenToolItem(CListItem* pListItem) {
#ifdef VELK_HAVE_HALL_TREE
    // A tool is known by its names alone: a kind node directly under the type "工具软件" whose own
    // name matches one of the four below exactly. Other kind nodes return without a message.
    if (pListItem == nullptr || pListItem->GetItemGenre() != ITEM_GENRE_KIND) return;
    CListItem* parent = pListItem->GetParentItem();
    if (parent == nullptr || parent->GetItemGenre() != ITEM_GENRE_TYPE) return;
    if (std::strcmp(static_cast<CListType*>(parent)->m_ListTypeInfo.szTypeName, "工具软件") != 0) return;
    const char* name = static_cast<CListKind*>(pListItem)->m_ListKindInfo.szKindName;
    std::string program;
    const char* failure = nullptr;
    if (std::strcmp(name, "记事本") == 0) {
        program = CDesktopTool::FindTextEditor();
        failure = "启动系统记事本失败！请检查系统文件是否齐全!";
    } else if (std::strcmp(name, "计算器") == 0) {
        program = CDesktopTool::FindCalculator();
        failure = "启动系统计算器失败！请检查系统文件是否齐全!";
    } else if (std::strcmp(name, "Word") == 0) {
        failure = "启动Word失败！请检查Word是否安装或重新修复后再试!";
        // The text is cleared on failure, so a program that is not installed looks the same for
        // all four tools: an empty path.
        if (!GetOfficeAppPath(1, program)) program.clear();
    } else if (std::strcmp(name, "Excel") == 0) {
        failure = "启动Excel失败！请检查Excel是否安装或重新修复后再试!";
        if (!GetOfficeAppPath(2, program)) program.clear();
    } else {
        return;
    }
    // Started on its own and not waited for.
    DWORD error = 0;
    // An empty path is not started at all and gives just the message box; a program that was found
    // but did not start is logged with its error code as well.
    if (program.empty() || Process::Start({program}, {}, &error) == nullptr) {
        if (!program.empty()) g_LogFile.Log("[VelkClient]无法启动%s：%lu", program.c_str(), static_cast<unsigned long>(error));
        CGlobalUnits::ShowMessageBox(failure, "提示信息", 64, 1, 5, nullptr);
    }
#else
    (void)pListItem;
#endif
}

// 1 means Word and 2 Excel; other numbers give false. strPath is written only on success. The
// buffer has 255 bytes because GetOfficeProgramPath refuses less.
bool CPlazaViewItem::GetOfficeAppPath(int nKind, std::string& strPath) {
    const char* progId = nKind == 1 ? "Word.Application" : nKind == 2 ? "Excel.Application" : nullptr;
    if (progId == nullptr) return false;
    char buffer[255] = {};
    if (!GetOfficeProgramPath(progId, buffer, sizeof(buffer))) return false;
    strPath = buffer;
    return true;
}

// Follows the COM registration from name to program: the ProgID gives the class id, that id's
// LocalServer32 or LocalServer key holds the command line, and the switch is cut from it. Each
// failed stage shows its own message and returns false.
bool CPlazaViewItem::GetOfficeProgramPath(const char* pszProgId, char* pszBuffer, DWORD dwSize) {
    if (pszProgId == nullptr || pszBuffer == nullptr || dwSize < 255) return false;
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(pszProgId, &clsid))) {
        CGlobalUnits::ShowSystemMessage("Could not get CLSID from ProgID, Make sure ProgID is correct");
        return false;
    }
    const std::string clsidText = GuidToString(clsid);
    if (clsidText.empty() || clsidText.size() > 60) {
        CGlobalUnits::ShowSystemMessage("Could not convert CLSID to String");
        return false;
    }
    HKEY key = nullptr;
    // The second key is tried only when the first cannot be opened, so one open key at most is
    // left to close.
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, ("CLSID\\" + clsidText + "\\LocalServer32").c_str(), &key) != ERROR_SUCCESS &&
        RegOpenKeyEx(HKEY_CLASSES_ROOT, ("CLSID\\" + clsidText + "\\LocalServer").c_str(), &key) != ERROR_SUCCESS) {
        CGlobalUnits::ShowSystemMessage("No LocalServer Key found!!");
        return false;
    }
    DWORD type = REG_NONE;
    DWORD size = dwSize;
    // The empty name reads the key's default value, which is where the server's command line is
    // registered.
    const LONG read = RegQueryValueEx(key, "", &type, reinterpret_cast<BYTE*>(pszBuffer), &size);
    RegCloseKey(key);
    // Other value types are refused, and the buffer is emptied so that the caller does not take
    // partial data for a path.
    if (read != ERROR_SUCCESS || type != REG_SZ) {
        pszBuffer[0] = '\0';
        CGlobalUnits::ShowSystemMessage("Error trying to query for path");
        return false;
    }
    // A registry string may be stored without its terminator. GetOfficeAppPath passes a zeroed
    // buffer, which ends shorter values, and this byte ends one that fills it completely.
    pszBuffer[dwSize - 1] = '\0';
    // A local server is registered as its program followed by a switch ("/Automation" or
    // "--invisible"): only the program is kept. Paths themselves hold '/', so the switch is
    // the part after the last blank that a '/' or '-' follows.
    std::string text = pszBuffer;
    // Searches backwards, and the test before the decrement ends the loop at index 0 and for an
    // empty text. "/opt/my office/word --invisible" becomes "/opt/my office/word": the blank
    // before "office" is followed by a letter and does not count.
    for (std::size_t at = text.size(); at-- > 0;) {
        if (text[at] == ' ' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '-')) {
            text.erase(at);
            break;
        }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::snprintf(pszBuffer, dwSize, "%s", text.c_str());
    return true;
}

// Handles the notice that a service was installed: reads its place and version from the registry
// into the list entry and, if the program file can be opened, marks the service installed and
// refreshes its row.
LRESULT CPlazaViewItem::OnPlatformEvent(WPARAM wParam, LPARAM lParam) {
#ifdef VELK_HAVE_HALL_TREE
    if (wParam != PLATFORM_EVENT_APP_INSTALLED) return 0;
    // The service id lies in the upper half of the low 32 bits: 0x00120003 gives 0x12, which is
    // 18.
    const WORD serverId = static_cast<WORD>((static_cast<DWORD>(lParam) >> 16) & 0xFFFF);
    CServerListManager& manager = g_GlobalUnits.m_ServerListManager;
    CListServer* server = manager.SearchServerItem(serverId);
    if (server == nullptr || server->m_ListServerInfo.szLocalPath[0] == '\0') return 0;
    tagListServerInfo& info = server->m_ListServerInfo;
    HKEY key = nullptr;
    // Despite its name, szLocalPath is used as a registry key below HKEY_LOCAL_MACHINE. If the key
    // cannot be opened, the fields keep their earlier values and the file test below uses those.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, info.szLocalPath, &key) == ERROR_SUCCESS) {
        auto readString = [key](const char* name, char* field, DWORD fieldSize) {
            DWORD type = REG_NONE;
            DWORD size = fieldSize;
            // A missing value or one that is not a string empties the field, so no older location
            // or version survives. The last byte is set because the registry may deliver text
            // without a terminator.
            if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(field), &size) != ERROR_SUCCESS || type != REG_SZ)
                field[0] = '\0';
            field[fieldSize - 1] = '\0';
        };
        readString("location", info.szLocation, sizeof(info.szLocation));
        readString("version", info.szInstalledVersion, sizeof(info.szInstalledVersion));
        RegCloseKey(key);
    }
    if (CWinFileInfo::OpenWinFile(info.szLocation)) {
        server->m_bInstalled = 1;
        if (manager.m_pIServerListSink != nullptr) manager.m_pIServerListSink->RefreshItem(server);
    }
#else
    (void)wParam;
    (void)lParam;
#endif
    return 0;
}

// Sets up the played records on the first run for this user. The mere presence of the key counts
// as done, so later starts leave the stored records alone.
void CPlazaViewItem::InitPlayedRecord() {
    char key[128];
    std::snprintf(key, sizeof(key), "Software\\%s\\VelkClient\\PlayedRecord", "Morlan");
    HKEY played = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key, &played) == ERROR_SUCCESS) {
        RegCloseKey(played);
        return;
    }
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key, &played) != ERROR_SUCCESS) return;
    RegCloseKey(played);
#ifdef VELK_HAVE_HALL_TREE
    for (int slot = 0; slot < CServerListManager::kPlayedRecordSlots; ++slot) {
        HKEY record = nullptr;
        // A slot that cannot be created is skipped, and the remaining ones are still set up.
        if (RegCreateKeyEx(HKEY_CURRENT_USER, CServerListManager::PlayedRecordKey(slot).c_str(), &record) != ERROR_SUCCESS)
            continue;
        // The four values start at 0 as DWORDs; the same variable is written for each of them.
        const DWORD zero = 0;
        for (const char* name : {"bAddGame", "GameKindID", "HeightTime", "LowTime"})
            RegSetValueEx(record, name, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof(zero));
        RegCloseKey(record);
    }
#endif
}

// True says that the page was asked, not that a form was filled: the empty callback drops the
// page's answer. OnDocumentComplete is the variant that waits for it.
bool CPlazaViewItem::AutoFillLoginForm(const char* pszAccount, const char* pszPassword) {
    if (!m_WebParts.autoFillLoginForm) return false;
    m_WebParts.autoFillLoginForm(pszAccount, pszPassword, {});
    return true;
}

// Fills the login form of each completed page until one was filled. A page without a form answers
// false and leaves the sink in place for the next document; OnAppVersionsResult sets the sink
// again at every login.
bool CPlazaViewItem::OnDocumentComplete() {
    if (!m_WebParts.autoFillLoginForm) return false;
    // The page answers later: once a form was submitted, later documents are left alone.
    QPointer<CPlazaViewItem> self(this);
    const tagHallUserData& user = g_GlobalUnits.m_UserData;
    m_WebParts.autoFillLoginForm(user.szAccount, user.szPassword, [self](bool filled) {
        // The answer may come after the view is gone. The QPointer is null by then, and it is
        // tested before m_WebParts is touched.
        if (filled && self && self->m_WebParts.setDocumentCompleteSink) self->m_WebParts.setDocumentCompleteSink(nullptr);
    });
    return false;
}
