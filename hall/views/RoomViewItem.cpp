/*
 * Builds and runs one web room: a navigation bar on top and a browser filling the rest. Create
 * takes a parent and runs OnInitDialog, which makes the browser, wires the buttons to OnCommand
 * and loads the skin images; layout does nothing before that. Commands go down to the browser, and
 * its back and forward state comes up through OnCommandStateChange. CloseRoom ends the window and
 * the browser, while the object itself lives on until Release deletes it.
 */
#include "hall/views/RoomViewItem.h"

#include "hall/program/Globals.h"
#include "hall/tree/ListKind.h"
#include "hall/tree/ListServer.h"
#include "hall/views/HtmlBrowerEx.h"
#include "hall/views/ViewSkin.h"
#include "kits/corekit/GbkText.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr int kBarHeight = 24;
// Face size of a navigation button without a skin.
constexpr int kPlainButtonWidth = 28;

}  // namespace

// The buttons are members and also Qt children of the room; as members they are destroyed before
// the QWidget base, which then finds none of them left to delete.
CRoomViewItem::CRoomViewItem() : m_btBack(this), m_btRefresh(this), m_btHome(this), m_btForward(this), m_btStop(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // the paint fills everything: no erasing
    hide();
}

CRoomViewItem::~CRoomViewItem()
{
    // The browser reports to this object, so it goes while the buttons still exist; left to the
    // QWidget base, it would outlive them.
    delete m_pHtmlBrower;
    m_pHtmlBrower = nullptr;
    if (m_bImageBarLocked) m_ImageBar.UnLockResource();
}

bool CRoomViewItem::Create(QWidget* pParent)
{
    // CloseRoom leaves m_bInitialized set, so a closed room cannot be created again.
    if (m_bWindowAlive || m_bInitialized) return false;
    setParent(pParent);
    hide();
    m_bWindowAlive = true;
    return OnInitDialog();
}

bool CRoomViewItem::OnInitDialog()
{
    struct ButtonInfo {
        CSkinButton* button;
        UINT id;
        const char* image;
        const char* tip;
    };
    const ButtonInfo buttons[] = {
        {&m_btBack, IDC_WEB_BACK, "Frame\\BT_WEB_BEFORE.bmp", "后退"},
        {&m_btRefresh, IDC_WEB_REFRESH, "Frame\\BT_WEB_BRUSH.bmp", "刷新"},
        {&m_btHome, IDC_WEB_HOME, "Frame\\BT_WEB_HOME.bmp", "主页"},
        {&m_btForward, IDC_WEB_FORWARD, "Frame\\BT_WEB_NEXT.bmp", "前进"},
        {&m_btStop, IDC_WEB_STOP, "Frame\\BT_WEB_STOP.bmp", "停止"},
    };
    for (const ButtonInfo& info : buttons) {
        UINT id = info.id;
        info.button->setProperty("controlId", id);
        info.button->resize(kPlainButtonWidth, kBarHeight);
        info.button->show();
        // The id is captured by value because the buttons array is gone by the time a click
        // arrives.
        connect(info.button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }

    m_pHtmlBrower = new CHtmlBrowerEx(this);
    m_pHtmlBrower->setProperty("controlId", IDC_ROOM_BROWSER);
    m_pHtmlBrower->show();
    m_pHtmlBrower->SetCommandStateChangeSink(this);
    m_pHtmlBrower->EnableBrowser(true);

    if (GetViewSkin() != nullptr) {
        for (const ButtonInfo& info : buttons) {
            long size = 0;
            const unsigned char* bytes = ReadViewSkin(info.image, size);
            if (bytes != nullptr) info.button->SetButtonImage(bytes, size, false);
        }
        long size = 0;
        const unsigned char* bytes = ReadViewSkin("Frame\\HTML_BAR_BG.bmp", size);
        if (bytes != nullptr) {
            m_ImageBar.SetLoadInfo(bytes, size, true);
            // The result is kept so that the destructor undoes only a lock that succeeded.
            m_bImageBarLocked = m_ImageBar.LockResource();
        }
    }

    for (const ButtonInfo& info : buttons) info.button->setToolTip(GbkToQString(info.tip));

    // Set before the layout call, which returns at once while the flag is 0.
    m_bInitialized = 1;
    RectifyControl(width(), height());
    return true;
}

bool CRoomViewItem::IsValid()
{
    return true;
}

bool CRoomViewItem::Release()
{
    delete this;
    return true;
}

void* CRoomViewItem::QueryInterface(const GUID& iid, DWORD version)
{
    if (InterfaceMatches(iid, version, IID_IRoomViewItem, VER_IRoomViewItem) ||
        InterfaceMatches(iid, version, IID_IViewItem, VER_IViewItem) ||
        InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx)) {
        // The QWidget base makes this and the interface pointer differ, so the void pointer must
        // be taken from the interface part.
        return static_cast<IRoomViewItem*>(this);
    }
    return nullptr;
}

void CRoomViewItem::CloseRoom()
{
    if (!m_bWindowAlive) return;
    // Cleared first, so a second call stops at the check above. m_pListServer is kept, so
    // GetServerInfo still answers until Release.
    m_bWindowAlive = false;
    hide();
    // The window goes with its page; the object waits for Release, out of its parent's reach.
    delete m_pHtmlBrower;
    m_pHtmlBrower = nullptr;
    setParent(nullptr);
}

tagListKindInfo* CRoomViewItem::GetKindInfo()
{
    if (m_pListServer == nullptr || m_pListServer->m_pListKind == nullptr) return nullptr;
    return &m_pListServer->m_pListKind->m_ListKindInfo;
}

tagListServerInfo* CRoomViewItem::GetServerInfo()
{
    return m_pListServer != nullptr ? &m_pListServer->m_ListServerInfo : nullptr;
}

bool CRoomViewItem::OnCommandStateChange(long nCommand, BOOL bEnable)
{
    CSkinButton* button = nullptr;
    if (nCommand == CSC_NAVIGATEFORWARD) button = &m_btForward;
    if (nCommand == CSC_NAVIGATEBACK) button = &m_btBack;
    // bEnable may be any nonzero value, so it is reduced to a bool before comparing; other command
    // ids leave button null and change nothing.
    if (button != nullptr && button->isEnabled() != (bEnable != FALSE)) button->setEnabled(bEnable != FALSE);
    return true;
}

bool CRoomViewItem::SetServerItem(CListServer* pListServer)
{
    m_pListServer = pListServer;
    return true;
}

void CRoomViewItem::Navigate(const char* pszURL)
{
    if (m_pHtmlBrower != nullptr && m_bWindowAlive) m_pHtmlBrower->Navigate(pszURL);
}

void CRoomViewItem::OnCommand(UINT nID)
{
    if (m_pHtmlBrower == nullptr) return;
    switch (nID) {
    case IDC_WEB_BACK:
        m_pHtmlBrower->GoBack();
        break;
    case IDC_WEB_REFRESH:
        m_pHtmlBrower->Refresh();
        break;
    case IDC_WEB_HOME:
        if (m_pListServer != nullptr) {
            m_pHtmlBrower->Navigate(m_pListServer->m_ListServerInfo.szBSAddress);
        } else {
            m_pHtmlBrower->Navigate(g_GlobalUnits.m_szHomeURL);
        }
        break;
    case IDC_WEB_FORWARD:
        m_pHtmlBrower->GoForward();
        break;
    case IDC_WEB_STOP:
        m_pHtmlBrower->Stop();
        break;
    default:
        break;
    }
}

void CRoomViewItem::SetBackColor(COLORREF crBackColor)
{
    if (m_crBackColor == crBackColor) return;
    m_crBackColor = crBackColor;
    update();
}

CSkinButton& CRoomViewItem::GetButton(UINT nID)
{
    switch (nID) {
    case IDC_WEB_BACK:
        return m_btBack;
    case IDC_WEB_REFRESH:
        return m_btRefresh;
    case IDC_WEB_HOME:
        return m_btHome;
    case IDC_WEB_FORWARD:
        return m_btForward;
    // A reference must be returned, so unknown ids get the stop button too.
    default:
        return m_btStop;
    }
}

void CRoomViewItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RectifyControl(event->size().width(), event->size().height());
}

void CRoomViewItem::RectifyControl(int cx, int cy)
{
    if (!m_bInitialized || cx == 0 || cy == 0) return;
    setUpdatesEnabled(false);
    // The back button's width places all five: at 28 wide they stand at x 1, 29, 57, 85 and 113.
    // The browser takes what is below the bar, so 800 x 560 gives it 800 x 536, and a height under
    // 24 gives it 0.
    const int w = m_btBack.width();
    m_btBack.move(1, 0);
    m_btForward.move(w + 1, 0);
    m_btRefresh.move(2 * w + 1, 0);
    m_btStop.move(3 * w + 1, 0);
    m_btHome.move(4 * w + 1, 0);
    if (m_pHtmlBrower != nullptr) m_pHtmlBrower->setGeometry(0, kBarHeight, cx, std::max(0, cy - kBarHeight));
    setUpdatesEnabled(true);
    update();
}

void CRoomViewItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Qt does not erase behind an opaque widget, so this fill must cover the whole rectangle
    // before the bar image is drawn.
    painter.fillRect(rect(), ColorFromRef(m_crBackColor));
    if (m_ImageBar.IsLoaded()) m_ImageBar.StretchBlt(&painter, 0, 0, width(), m_ImageBar.GetHeight());
}
