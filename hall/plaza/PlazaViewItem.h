#pragma once
// The plaza view: the main frame's working area. It hosts the login dialog and runs the session
// chain after it: configuration refresh, engines, client version, logon, profile, service list,
// application versions, then the logged-in state with the heartbeat.

#include "hall/program/HallMessages.h"
#include "hall/plaza/ViewItem.h"
#include "hall/tree/ITreeCtrlSink.h"
#include "hall/views/BrowserSinks.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinSplitter.h"
#include "kits/skinkit/SkinTypes.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

// Kept out of this header: moc cannot read some of what their headers pull in.
class CConfigRefresh;
class CHeartbeatThread;
class CUserInfoGetterThread;
struct tagClientVersion;

class CDlgLoginRedo;
class CListServer;
class CServerItemView;

inline constexpr UINT IDD_PLAZA_VIEW = 102;

// What the client version check found.
enum class ClientUpdateKind { None = 0, Mandatory = 1, Optional = 2 };

// Loads SessionGateway and the pipe server once; false when either could not be loaded.
bool EnsureDataProcessEngine();
// Loads ProfileGateway once.
bool EnsureUserServiceEngine();
// Starts the loaded pipe server; false when none is loaded or it does not start.
bool StartPipeService();

class CPlazaViewItem : public QWidget,
                       public IPlazaViewItem,
                       public ISplitterSink,
                       public ITreeCtrlSink,
                       public IDocumentCompleteSink {
    Q_OBJECT
public:
    explicit CPlazaViewItem(QWidget* parent = nullptr);
    ~CPlazaViewItem() override;

    // IUnknownEx
    bool IsValid() override { return true; }
    // The view is a member of the frame; the frame destroys it.
    bool Release() override { return true; }
    void* QueryInterface(const GUID& iid, DWORD version) override;
    // IViewItem
    HWND GetWindowHandle() override { return this; }
    // IPlazaViewItem
    bool ShowLoginDialog() override;
    bool StartLogon() override;

    // ISplitterSink
    bool OnSplitterEvent() override { return true; }
    bool OnSplitterMoved() override;
    // ITreeCtrlSink: a click on a service shows its help or shop page, a double click opens it.
    bool OnItemLeftClick(CListItem* pListItem, HTREEITEM hTreeItem, CSkinTreeCtrl* pTreeCtrl) override;
    bool OnItemRightClick(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }
    bool OnItemLeftDoubleClick(CListItem* pListItem, HTREEITEM hTreeItem, CSkinTreeCtrl* pTreeCtrl) override;
    bool OnItemRightDoubleClick(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }
    bool OnItemSelChanged(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }
    bool OnItemExpanded(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }

    // The web side lives above this library: whoever builds the tab strip and the home page
    // hands their windows and actions here before OnInitDialog. Unset parts are left out.
    struct WebParts {
        QWidget* controlBar = nullptr;
        QWidget* homePage = nullptr;
        std::function<QWidget*()> activeView;                  // the shown room's window, or null
        std::function<void()> activatePlaza;                   // the tab strip shows the home page
        std::function<void(const std::string& url)> navigate;  // the home page goes to url
        std::function<int(CListServer*)> openServerItem;       // the tab strip opens a service
        // Fills the home page's login form and submits it; done(true) once a form was submitted.
        std::function<void(const char* account, const char* password, std::function<void(bool)> done)> autoFillLoginForm;
        std::function<void(IDocumentCompleteSink*)> setDocumentCompleteSink;  // the home page's
        std::function<void()> closeAllViewItem;                                // every room closes
    };
    void SetWebParts(WebParts parts) { m_WebParts = std::move(parts); }
    // Builds the web side of a view at its initialisation when none was handed to it.
    using WebPartsMaker = std::function<WebParts(CPlazaViewItem& view)>;
    static void SetWebPartsMaker(WebPartsMaker maker);

    // Shows the home page and sends it to url.
    void NavigateWebPage(const char* url);
    void LayoutForPlaza(int cx, int cy);
    void LayoutForRoom(int cx, int cy);
    // The size handling: the layout for what is shown, then the frame's arrow buttons.
    void OnSize(int cx, int cy);
    // The frame's view mode (normal when the view has no frame).
    int GetViewMode() const;

    CServerItemView* GetServerItemView() const { return m_ServerItemView.get(); }
    CSkinSplitter* GetSplitter() const { return m_Splitter.get(); }

    bool OnInitDialog();
    void OnLogonPlaza();
    void OnCancelConnect();
    // Makes the next showing of the login dialog skip the automatic login.
    void SetReloginFlag();

    // The session chain's results (wParam null: the request failed); each returns 0.
    LRESULT OnClientVersionResult(WPARAM wParam, LPARAM lParam);
    LRESULT OnLogonResult(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserInfoResult(WPARAM wParam, LPARAM lParam);
    LRESULT OnServiceListResult(WPARAM wParam, LPARAM lParam);
    LRESULT OnAppVersionsResult(WPARAM wParam, LPARAM lParam);
    // The window steps of a logout forced by the heartbeat.
    void OnHeartbeatLogout(int code);
    // Removes every service from the tree, so the next user never sees the last one's.
    void EmptyServiceTree();

    // The desktop tools of a kind under the type "工具软件": text editor, calculator, office.
    void OpenToolItem(CListItem* pListItem);
    // The program registered for the office's word processor (1) or spreadsheet (2).
    static bool GetOfficeAppPath(int nKind, std::string& strPath);
    // The program of a ProgID's local server (HKCR CLSID\{id}\LocalServer32), its switch cut off.
    static bool GetOfficeProgramPath(const char* pszProgId, char* pszBuffer, DWORD dwSize);
    // WM_PLATFORM_EVENT: an installation finished (event 20, server id << 16 | kind id).
    LRESULT OnPlatformEvent(WPARAM wParam, LPARAM lParam);
    // Creates the registry slots of the recently used kinds on the first run.
    static void InitPlayedRecord();
    // Fills the home page's login form with the account and password and submits it; false
    // when there is no home page to fill. The page answers later.
    bool AutoFillLoginForm(const char* pszAccount, const char* pszPassword);
    // IDocumentCompleteSink: the home page's document is complete.
    bool OnDocumentComplete() override;

    // Own version against the server's: equal texts, or parts compared as texts.
    static ClientUpdateKind CompareClientVersion(const std::string& own, const std::string& server);

    // Runs the client update dialog for an outdated hall: IDOK when the user accepted (and the
    // download of the update has started), anything else when refused. Set by whoever links the
    // dialog; without one an outdated hall logs the versions and logs on as if refused optionally.
    using UpdatePrompt = std::function<int(ClientUpdateKind kind, const tagClientVersion& server, const std::string& own)>;
    static void SetUpdatePrompt(UpdatePrompt prompt);
    // The portal page opened after login; the product reads [PLAZA] HOME.
    const char* GetPortalURL() const;

    CDlgLoginRedo* GetLoginDialog() const { return m_pDlgLogin; }
    bool IsLoggedOn() const { return m_bLoggedOn != 0; }

    BYTE m_bInitialized = 0;
    BYTE m_bRoomActive = 0;
    BYTE m_bLoggedOn = 0;
    CDlgLoginRedo* m_pDlgLogin = nullptr;
    std::unique_ptr<CUserInfoGetterThread> m_UserInfoGetterThread;
    std::unique_ptr<CConfigRefresh> m_ConfigRefresh;
    std::unique_ptr<CHeartbeatThread> m_HeartbeatThread;

    std::unique_ptr<CSkinSplitter> m_Splitter;
    std::unique_ptr<CServerItemView> m_ServerItemView;
    WebParts m_WebParts;
    COLORREF m_crBackground = RGB(225, 236, 244);
    // The caption strip above the tree and its end piece, from the skin pack.
    CSkinImage m_ImageTreeTopBar;
    CSkinImage m_ImageTreeTopBarL;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The background and the caption strip above the tree, drawn in one pass.
    void paintEvent(QPaintEvent* event) override;
    // Showing the view names the main window after the hall.
    void showEvent(QShowEvent* event) override;

private:
    // The back-to-login path of a failed step: popup away, the message, the login dialog again.
    void BackToLogin(const char* message);
    // After the configuration refresh: the engines, then the client version request.
    void ContinueLogon();
    void StartLogonCheck();
    void Layout(bool bRoom, int cx, int cy);
    void LoadTreeTopBar();
    bool m_bTreeTopBarLocked = false;
};
