/*
 * Builds the home page and the tab strip under the plaza view and hands the view and the main
 * frame sets of callbacks that reach them. Install registers a maker; when the view runs it, a
 * binding is created, the two widgets are built, and the callbacks are filled in. The callbacks
 * capture the binding, so they may be called only while it lives.
 */
#include "hall/app/PlazaWebBinding.h"

#include "hall/frame/QiyanFrame.h"
#include "hall/tree/ServerItemView.h"
#include "hall/program/Globals.h"
#include "hall/views/DlgControlBar.h"
#include "hall/views/HomePageLogin.h"
#include "hall/views/HtmlBrowerEx.h"
#include "hall/views/RoomViewItem.h"
#include "kits/skinkit/SkinSplitter.h"

// The view becomes the QObject parent and so deletes the binding, which is why Install can create
// it with a bare new.
CPlazaWebBinding::CPlazaWebBinding(CPlazaViewItem& view) : QObject(&view), m_View(view) {}

CPlazaWebBinding::~CPlazaWebBinding() = default;

void CPlazaWebBinding::Install() {
    CPlazaViewItem::SetWebPartsMaker([](CPlazaViewItem& view) { return (new CPlazaWebBinding(view))->MakeWebParts(); });
}

QWidget* CPlazaWebBinding::GetPlazaWindow() {
    // The strip places this window at its view rectangle: keep that where the view already is.
    if (m_pControlBar != nullptr) {
        // Passing on the current geometry means the strip has nothing to move: a view at 0,0 sized
        // 800 by 600 is placed there again.
        const QRect r = m_View.geometry();
        m_pControlBar->SetViewItemRect(r.x(), r.y(), r.width(), r.height());
    }
    return &m_View;
}

CPlazaViewItem::WebParts CPlazaWebBinding::MakeWebParts() {
    m_pHomePage = new CRoomViewItem();
    m_pHomePage->Create(&m_View);
    m_pControlBar = new CDlgControlBar(&m_View);
    // The host is set before OnInitDialog, and the home page is made before both, so the strip
    // finds them if it asks while initializing.
    m_pControlBar->m_pPlazaViewItem = this;
    m_pControlBar->m_crBackColor = RGB(225, 236, 244);
    m_pControlBar->OnInitDialog();

    CPlazaViewItem::WebParts parts;
    parts.controlBar = m_pControlBar;
    parts.homePage = m_pHomePage;
    parts.activeView = [this]() -> QWidget* {
        // Read at call time, so the answer follows tab changes; null means no view is active.
        IViewItem* active = m_pControlBar->m_pActiveViewItem;
        return active != nullptr ? active->GetWindowHandle() : nullptr;
    };
    parts.activatePlaza = [this] { m_pControlBar->ActivatePlazaViewItem(); };
    parts.navigate = [this](const std::string& url) {
        if (m_pHomePage->IsWindowAlive()) m_pHomePage->Navigate(url.c_str());
    };
    parts.openServerItem = [this](CListServer* server) { return m_pControlBar->OpenServerItem(server); };
    // The portal is the home address of the last login ([PLAZA] HOME).
    m_pHomePageLogin = std::make_unique<CHomePageLogin>(m_pHomePage->GetBrowser(), [] { return std::string(g_GlobalUnits.m_szHomeURL); });
    parts.autoFillLoginForm = [this](const char* account, const char* password, std::function<void(bool)> done) {
        m_pHomePageLogin->AutoFillLoginForm(account, password, std::move(done));
    };
    parts.setDocumentCompleteSink = [this](IDocumentCompleteSink* sink) {
        if (CHtmlBrowerEx* browser = m_pHomePage->GetBrowser()) browser->SetDocumentCompleteSink(sink);
    };
    parts.closeAllViewItem = [this] { m_pControlBar->CloseAllViewItem(); };
    // Comes after the strip is built because the frame's callbacks use m_pControlBar without a
    // null check.
    LinkFrame();
    return parts;
}

void CPlazaWebBinding::LinkFrame() {
    auto* frame = dynamic_cast<CQiyanFrame*>(m_View.parentWidget());
    // A view whose parent is not the main frame still gets its web parts, just no frame links.
    if (frame == nullptr) return;
    CQiyanFrame::FrameLinks links;
    links.navigateWebPage = [this](const std::string& url, int) { m_View.NavigateWebPage(url.c_str()); };
    links.closeAllViewItem = [this] { m_pControlBar->CloseAllViewItem(); };
    links.setViewItemRect = [this](int x, int y, int cx, int cy) { m_pControlBar->SetViewItemRect(x, y, cx, cy); };
    links.exitHall = [this] { m_pControlBar->ExitHall(); };
    links.showLoginDialog = [this] { m_View.ShowLoginDialog(); };
    links.treeWidth = [this] { return m_View.GetServerItemView() != nullptr ? m_View.GetServerItemView()->width() : 0; };
    // The tree's right edge in frame coordinates: a tree 200 wide starting at x 5 gives 205.
    // Without a tree it is 0.
    links.treeRight = [this, frame] {
        QWidget* tree = m_View.GetServerItemView();
        return tree != nullptr ? tree->mapTo(frame, QPoint(tree->width(), 0)).x() : 0;
    };
    links.controlBarLeft = [this, frame] { return m_pControlBar->mapTo(frame, QPoint(0, 0)).x(); };
    links.applyViewMode = [this](int mode) {
        // Normal mode shows tree, splitter and web side; tree mode hides the web side, and web
        // mode hides the tree. The splitter is needed only when both sides show.
        const bool tree = mode != VIEW_MODE_WEB;
        const bool web = mode != VIEW_MODE_TREE;
        if (QWidget* w = m_View.GetServerItemView()) w->setVisible(tree);
        if (QWidget* w = m_View.GetSplitter()) w->setVisible(mode == VIEW_MODE_NORMAL);
        m_pControlBar->setVisible(web);
        IViewItem* active = m_pControlBar->m_pActiveViewItem;
        // With no active tab the home page is the one shown or hidden.
        QWidget* shown = active != nullptr ? active->GetWindowHandle() : m_pHomePage;
        if (shown != nullptr) shown->setVisible(web);
    };
    frame->SetFrameLinks(links);
}
