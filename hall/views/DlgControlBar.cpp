/*
 * Keeps the open web rooms in an array filled from the left without gaps, and shows either the
 * home page or one of the rooms. m_pActiveViewItem tells which view is shown and m_nActiveIndex
 * which tab is highlighted, with -1 for none. A new room waits in m_pNewRoomViewItem until
 * ActivateViewItem moves it into slot 0; CloseViewItem closes the gap a room leaves and, if that
 * room was shown, picks the next view. PostRelease queues the release of a closed room, and
 * OnReleaseViewItem carries it out when the message arrives.
 */
#include "hall/views/DlgControlBar.h"

#include "hall/program/GlobalUnits.h"
#include "hall/program/Globals.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/tree/ListServer.h"
#include "hall/tree/ServiceLauncher.h"
#include "hall/views/IControlBarHost.h"
#include "hall/views/RoomViewItem.h"
#include "hall/views/ViewSkin.h"
#include "kits/corekit/GbkText.h"

#include <QPainter>

CDlgControlBar* g_pControlBar = nullptr;

namespace {

constexpr int kTabTop = 7;
constexpr int kTabWidth = 108;
constexpr int kTabHeight = 25;
constexpr int kTabGap = 8;

}  // namespace

CDlgControlBar::CDlgControlBar(QWidget* parent) : QWidget(parent)
{
    g_pControlBar = this;
}

// Rooms still in the strip, a room still waiting and closed rooms in the queue are three separate
// holdings, each released here.
CDlgControlBar::~CDlgControlBar()
{
    for (CRoomViewItem*& room : m_RoomViewItems) {
        if (room != nullptr) room->Release();
        room = nullptr;
    }
    if (m_pNewRoomViewItem != nullptr) m_pNewRoomViewItem->Release();
    m_pNewRoomViewItem = nullptr;
    // A release still in the queue would be dropped with this object.
    for (IRoomViewItem* item : m_PendingRelease) item->Release();
    m_PendingRelease.clear();
    if (m_bImageTabBarLocked) m_ImageTabBar.UnLockResource();
    // Cleared only if it still points here, so a bar constructed later keeps its registration.
    if (g_pControlBar == this) g_pControlBar = nullptr;
}

// Without a skin this returns true and builds nothing, so it can be called again once the skin is
// there. After the buttons exist, further calls do nothing, which keeps the clicked signals from
// being connected twice.
bool CDlgControlBar::OnInitDialog()
{
    if (GetViewSkin() == nullptr || m_bButtonsCreated) return true;

    long size = 0;
    const unsigned char* bytes = ReadViewSkin("Frame\\FRAME_BG_TABBAR.bmp", size);
    if (bytes != nullptr) {
        m_ImageTabBar.SetLoadInfo(bytes, size, true);
        // The result is remembered so that the destructor unlocks only an image that was really
        // locked.
        m_bImageTabBarLocked = m_ImageTabBar.LockResource();
    }
    long tabSize = 0;
    const unsigned char* tab = ReadViewSkin("Frame\\TABLE_BG.bmp", tabSize);

    // The buttons are members as well as Qt children. Members are destroyed before the QWidget
    // base, and each takes itself off the child list then, so Qt does not delete them a second
    // time.
    m_btPlaza.setParent(this);
    m_btPlaza.setProperty("controlId", IDC_PLAZA);
    m_btPlaza.setText(GbkToQString("栖岩大厅"));
    if (tab != nullptr) m_btPlaza.SetButtonImage(tab, tabSize, false);
    m_btPlaza.EnanbleButtonMode(true);
    m_btPlaza.move(10, kTabTop);
    m_btPlaza.show();
    connect(&m_btPlaza, &QPushButton::clicked, this, [this] { OnCommand(IDC_PLAZA); });

    for (int i = 0; i < MAX_ROOM_VIEW; ++i) {
        CSkinCloseButton& button = m_btRoomTab[i];
        button.setParent(this);
        button.hide();
        button.setProperty("controlId", IDC_ROOM_TAB + i);
        button.m_nItemIndex = i;
        button.m_pDlgControlBar = this;
        if (tab != nullptr) button.SetButtonImage(tab, tabSize, false);
        button.resize(kTabWidth, kTabHeight);
        button.OnCreate();
        button.EnanbleButtonMode(true);
        button.SetButtonMode(0);
        // A copy per pass, captured by value: the lambda runs long after the loop variable has
        // gone.
        const UINT id = IDC_ROOM_TAB + i;
        connect(&button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
    m_bButtonsCreated = true;
    return true;
}

// Only stores the rectangle; the views get it at the next activation.
void CDlgControlBar::SetViewItemRect(int x, int y, int width, int height)
{
    m_rcViewItem = QRect(x, y, width, height);
}

CRoomViewItem* CDlgControlBar::HomePage() const
{
    return m_pPlazaViewItem != nullptr ? m_pPlazaViewItem->GetHomePage() : nullptr;
}

QWidget* CDlgControlBar::ActiveWindow() const
{
    return m_pActiveViewItem != nullptr ? m_pActiveViewItem->GetWindowHandle() : nullptr;
}

void CDlgControlBar::ActivatePlazaViewItem()
{
    CRoomViewItem* home = HomePage();
    // Read before m_pActiveViewItem changes, because ActiveWindow follows that pointer and the old
    // view still has to be hidden below.
    QWidget* shown = ActiveWindow();
    if (home != nullptr && shown == home) return;

    m_pActiveViewItem = home;
    if (m_pPlazaViewItem != nullptr) {
        if (QWidget* plaza = m_pPlazaViewItem->GetPlazaWindow()) {
            plaza->setGeometry(m_rcViewItem);
            plaza->show();
        }
    }
    if (shown != nullptr && shown != home) shown->hide();

    if (m_bButtonsCreated) {
        m_btPlaza.SetButtonMode(1);
        for (CSkinCloseButton& tab : m_btRoomTab) tab.SetButtonMode(0);
    }
    m_nActiveIndex = -1;

    if (m_pPlazaViewItem != nullptr) m_pPlazaViewItem->SetRoomActive(false);
    if (QWidget* owner = parentWidget()) owner->update();

    if (m_pPlazaViewItem != nullptr) m_pPlazaViewItem->LayoutForPlaza(m_rcViewItem.width(), m_rcViewItem.height());
    if (home != nullptr) home->show();
}

// A room that is already in the strip needs m_nActiveIndex set by the caller beforehand, as
// OnCommand, ReopenViewItem and CloseViewItem do. Only the waiting new room gets its index here.
void CDlgControlBar::ActivateViewItem(CRoomViewItem* pRoomViewItem)
{
    if (pRoomViewItem == nullptr) return;

    CRoomViewItem* pushedOut = nullptr;
    if (pRoomViewItem == m_pNewRoomViewItem) {
        m_pNewRoomViewItem = nullptr;
        // The new room enters at the left and the others move one slot to the right: A, B becomes
        // N, A, B. Slot 9 is saved first because the shift overwrites it; it is null unless the
        // strip was full.
        pushedOut = m_RoomViewItems[MAX_ROOM_VIEW - 1];
        for (int i = MAX_ROOM_VIEW - 1; i > 0; --i) m_RoomViewItems[i] = m_RoomViewItems[i - 1];
        m_RoomViewItems[0] = pRoomViewItem;
        pRoomViewItem->SetBackColor(m_crBackColor);
        m_nActiveIndex = 0;
    }

    QWidget* shown = ActiveWindow();
    if (shown != pRoomViewItem) {
        m_pActiveViewItem = pRoomViewItem;
        if (CRoomViewItem* active = GetRoomViewItem(m_nActiveIndex)) active->SetBackColor(m_crBackColor);
        if (m_pPlazaViewItem != nullptr) {
            m_pPlazaViewItem->SetRoomActive(true);
            m_pPlazaViewItem->LayoutForRoom(m_rcViewItem.width(), m_rcViewItem.height());
        }
        pRoomViewItem->show();
        QWidget* plaza = m_pPlazaViewItem != nullptr ? m_pPlazaViewItem->GetPlazaWindow() : nullptr;
        // The plaza window stays visible, since CreateViewItem makes the rooms children of it and
        // hiding it would hide them too.
        if (shown != nullptr && shown != plaza) shown->hide();
        // The pushed-out room may have been the one shown: it is no view any more.
        if (pushedOut != nullptr && shown == pushedOut) shown = nullptr;
    }

    if (CRoomViewItem* home = HomePage()) home->hide();
    if (m_bButtonsCreated) m_btPlaza.SetButtonMode(0);

    UpdateTabButtons();
    if (QWidget* owner = parentWidget()) owner->update();

    // The room that fell off the full strip goes as a closed room that is not shown.
    if (pushedOut != nullptr) PostRelease(pushedOut);
}

// The room is taken out of the strip first and released later through PostRelease. Null is
// ignored.
void CDlgControlBar::CloseViewItem(IRoomViewItem* pIRoomViewItem)
{
    if (pIRoomViewItem == nullptr) return;

    if (m_pNewRoomViewItem != nullptr && pIRoomViewItem == static_cast<IRoomViewItem*>(m_pNewRoomViewItem)) {
        m_pNewRoomViewItem = nullptr;
    } else {
        int found = -1;
        for (int i = 0; i < MAX_ROOM_VIEW && m_RoomViewItems[i] != nullptr; ++i) {
            if (static_cast<IRoomViewItem*>(m_RoomViewItems[i]) == pIRoomViewItem) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            CRoomViewItem* room = m_RoomViewItems[found];
            // Closing B in A, B, C leaves A, C. The loops over the strip stop at the first null
            // slot, so a gap would cut off the rooms behind it. The last slot is cleared
            // separately, otherwise a full strip would hold its last room twice.
            for (int i = found; i < MAX_ROOM_VIEW - 1; ++i) m_RoomViewItems[i] = m_RoomViewItems[i + 1];
            m_RoomViewItems[MAX_ROOM_VIEW - 1] = nullptr;

            if (ActiveWindow() == room) {
                // The shown room goes: the right-most room left takes its place, else the home page.
                room->hide();
                // Cleared so that the activation below does not treat the closed room as the view
                // to hide.
                m_pActiveViewItem = nullptr;
                int last = -1;
                while (last + 1 < MAX_ROOM_VIEW && m_RoomViewItems[last + 1] != nullptr) ++last;
                if (last >= 0) {
                    // Must be set before ActivateViewItem, which highlights the tab at this index.
                    // With A, B, C and B shown, closing B leaves A, C and shows C at index 1.
                    m_nActiveIndex = last;
                    ActivateViewItem(m_RoomViewItems[last]);
                } else {
                    ActivatePlazaViewItem();
                }
            } else if (m_nActiveIndex >= 0) {
                // The highlighted tab follows the shown room to its new index.
                m_nActiveIndex = -1;
                // With A, B, C and C shown at index 2, closing A moves C to index 1, and the
                // highlight must follow.
                for (int i = 0; i < MAX_ROOM_VIEW && m_RoomViewItems[i] != nullptr; ++i) {
                    if (m_RoomViewItems[i] == ActiveWindow()) m_nActiveIndex = i;
                }
            }
            UpdateTabButtons();
        }
    }

    PostRelease(pIRoomViewItem);
}

// The release is posted rather than done here, so the room object outlives the call that closes
// it. The entry in m_PendingRelease is what entitles the later message to release the room.
void CDlgControlBar::PostRelease(IRoomViewItem* pIRoomViewItem)
{
    pIRoomViewItem->CloseRoom();
    // Closed twice before the release arrived: one release only.
    for (IRoomViewItem* item : m_PendingRelease) {
        if (item == pIRoomViewItem) return;
    }
    m_PendingRelease.push_back(pIRoomViewItem);
    PostHallMessage(this, WM_RELEASE_VIEW_ITEM, reinterpret_cast<WPARAM>(pIRoomViewItem),
                    reinterpret_cast<LPARAM>(pIRoomViewItem));
}

// Empties the strip at once, without posted releases, and activates no other view. If the home
// page was shown, it stays the active view.
void CDlgControlBar::CloseAllViewItem()
{
    if (m_pPlazaViewItem != nullptr) m_pPlazaViewItem->SetRoomActive(false);

    // Taken before the loop, because afterwards the slots no longer tell whether the shown view
    // was one of the rooms.
    QWidget* shown = ActiveWindow();
    bool shownClosed = false;
    for (CRoomViewItem*& room : m_RoomViewItems) {
        if (room == nullptr) break;
        if (shown == room) shownClosed = true;
        auto* item = static_cast<IRoomViewItem*>(room->QueryInterface(IID_IRoomViewItem, VER_IRoomViewItem));
        if (item != nullptr) {
            item->CloseRoom();
            item->Release();
        }
        room = nullptr;
    }
    if (m_pNewRoomViewItem != nullptr) {
        g_GlobalAttemper.HideStatus(this);
        if (shown == m_pNewRoomViewItem) shownClosed = true;
        m_pNewRoomViewItem->CloseRoom();
        m_pNewRoomViewItem->Release();
        m_pNewRoomViewItem = nullptr;
    }
    if (shownClosed) m_pActiveViewItem = nullptr;
    m_nActiveIndex = -1;
    UpdateTabButtons();
}

// Kind and server must both match. The result is a tab index that ReopenViewItem accepts, or -1;
// rooms without server info are passed over.
int CDlgControlBar::FindViewItem(WORD wKindID, WORD wServerID)
{
    for (int i = 0; i < MAX_ROOM_VIEW && m_RoomViewItems[i] != nullptr; ++i) {
        const tagListServerInfo* info = m_RoomViewItems[i]->GetServerInfo();
        if (info != nullptr && info->wKindID == wKindID && info->wServerID == wServerID) return i;
    }
    return -1;
}

void CDlgControlBar::UpdateTabButtons()
{
    if (!m_bButtonsCreated) return;
    const QRect plaza = m_btPlaza.geometry();
    const int W = plaza.width();
    const int R = plaza.x() + plaza.width();
    for (int i = 0; i < MAX_ROOM_VIEW; ++i) {
        CSkinCloseButton& tab = m_btRoomTab[i];
        tab.SetButtonMode(i == m_nActiveIndex ? 1 : 0);
        if (CRoomViewItem* room = m_RoomViewItems[i]) {
            // With a plaza button at x 10 and 108 wide, R is 118, so tab 0 starts at 126 and tab 1
            // at 242.
            const int x = R + kTabGap + i * (W + kTabGap);
            // Kept for its left edge, which resizeEvent uses to put the tab back; the vertical
            // position comes from kTabTop.
            m_rcRoomTab[i] = QRect(QPoint(x, 0), QPoint(x + W - 1, 0));
            const tagListServerInfo* info = room->GetServerInfo();
            tab.setText(info != nullptr ? GbkToQString(info->szServerName) : QString());
            tab.setGeometry(x, kTabTop, kTabWidth, kTabHeight);
            tab.show();
        } else {
            tab.hide();
        }
    }
}

void CDlgControlBar::ExitHall()
{
    QObject* target = m_pMainWindow != nullptr ? m_pMainWindow : static_cast<QObject*>(g_pMainFrame);
    // Queued, so the window closes from the event loop after the current handler has returned.
    if (target != nullptr) QMetaObject::invokeMethod(target, "close", Qt::QueuedConnection);
}

bool CDlgControlBar::OnCommand(UINT nID)
{
    if (nID == IDC_PLAZA) {
        ActivatePlazaViewItem();
        return true;
    }
    if (nID >= IDC_ROOM_TAB && nID < IDC_ROOM_TAB + MAX_ROOM_VIEW) {
        // The index comes first because ActivateViewItem relies on it: command 103 selects tab 3.
        m_nActiveIndex = static_cast<int>(nID - IDC_ROOM_TAB);
        ActivateViewItem(m_RoomViewItems[m_nActiveIndex]);
        return true;
    }
    return false;
}

int CDlgControlBar::ShowMessageBox(const char* pszText, const char* pszCaption, UINT uStyle, int nOptionOne,
                                   int nOptionTwo)
{
    return CGlobalUnits::ShowMessageBox(pszText, pszCaption, uStyle, nOptionOne, nOptionTwo, this);
}

// The launcher lives for this one call and uses the bar as its host, which is how it can find,
// reopen or create rooms. A build without VELK_HAVE_HALL_TREE returns 0 and opens nothing.
int CDlgControlBar::OpenServerItem(CListServer* pListServer)
{
#ifdef VELK_HAVE_HALL_TREE
    CServiceLauncher launcher(
        g_GlobalUnits.m_ServerListManager, this,
        [](const char* text, const char* caption, UINT style, int one, int two) {
            return CGlobalUnits::ShowMessageBox(text, caption, style, one, two, nullptr);
        },
        [] { return std::string(g_GlobalUnits.m_UserData.szAccount); });
    return launcher.OpenServerItem(pListServer);
#else
    (void)pListServer;
    return 0;
#endif
}

// An index outside the strip or an empty slot is ignored.
void CDlgControlBar::ReopenViewItem(int nIndex, const char* pszUrl)
{
    CRoomViewItem* room = GetRoomViewItem(nIndex);
    if (room == nullptr) return;
    m_nActiveIndex = nIndex;
    room->Navigate(pszUrl);
    ActivateViewItem(room);
}

bool CDlgControlBar::CreateViewItem(CListServer* pListServer, const char* pszUrl)
{
    QWidget* parent = m_pPlazaViewItem != nullptr ? m_pPlazaViewItem->GetPlazaWindow() : nullptr;
    auto* room = new CRoomViewItem();
    if (parent == nullptr || !room->Create(parent)) {
        // A room that could not be created is given back before any member of the bar has changed,
        // so the strip stays as it was.
        room->Release();
        return false;
    }
    room->SetServerItem(pListServer);
    room->Navigate(pszUrl);
    // This is how ActivateViewItem recognises the room as new and gives it slot 0; without it the
    // room would be shown but have no tab.
    m_pNewRoomViewItem = room;
    ActivateViewItem(room);
    return true;
}

CRoomViewItem* CDlgControlBar::GetRoomViewItem(int nIndex) const
{
    // The range check lets callers pass m_nActiveIndex even when it is -1.
    if (nIndex < 0 || nIndex >= MAX_ROOM_VIEW) return nullptr;
    return m_RoomViewItems[nIndex];
}

// The pointer from the message is only compared, not dereferenced, until it is found in the
// pending list, as the room behind it may already be gone.
LRESULT CDlgControlBar::OnReleaseViewItem(WPARAM wParam, LPARAM)
{
    auto* item = reinterpret_cast<IRoomViewItem*>(wParam);
    if (item == nullptr) return 0;
    for (auto it = m_PendingRelease.begin(); it != m_PendingRelease.end(); ++it) {
        if (*it == item) {
            // Removed before Release, so a nested call for the same room finds nothing to release.
            m_PendingRelease.erase(it);
            item->Release();
            return 0;
        }
    }
    // Not a room this bar closed (or already released): nothing is freed twice.
    return 0;
}

bool CDlgControlBar::event(QEvent* e)
{
    if (e->type() == HallEventType(WM_RELEASE_VIEW_ITEM)) {
        auto* message = static_cast<CHallMessageEvent*>(e);
        OnReleaseViewItem(message->m_wParam, message->m_lParam);
        return true;
    }
    return QWidget::event(e);
}

void CDlgControlBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_ImageTabBar.IsLoaded()) m_ImageTabBar.StretchBlt(&painter, 0, 0, width(), m_ImageTabBar.GetHeight());
}

void CDlgControlBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Before OnInitDialog the buttons are not yet children of the bar and have no place in it.
    if (!m_bButtonsCreated) return;
    m_btPlaza.move(10, kTabTop);
    for (int i = 0; i < MAX_ROOM_VIEW; ++i) m_btRoomTab[i].move(m_rcRoomTab[i].left(), kTabTop);
}
