#pragma once
// The tab strip above the web area: a plaza button that brings back the home page and ten tabs,
// one per open room. It owns the open rooms, decides which view is shown and closes rooms.
// There is one; g_pControlBar points to it from its construction on. GUI thread only.

#include "hall/program/HallMessages.h"
#include "hall/tree/IServiceLauncherHost.h"
#include "hall/views/SkinCloseButton.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinTypes.h"

#include <QRect>
#include <QWidget>

#include <vector>

struct IControlBarHost;
struct IRoomViewItem;
struct IViewItem;
class CRoomViewItem;

inline constexpr UINT IDD_CONTROL_BAR = 135;
inline constexpr UINT IDC_PLAZA = 1032;
inline constexpr UINT IDC_ROOM_TAB = 100;  // tab i is IDC_ROOM_TAB + i
inline constexpr int MAX_ROOM_VIEW = 10;

class CDlgControlBar : public QWidget, public IServiceLauncherHost {
public:
    explicit CDlgControlBar(QWidget* parent = nullptr);
    ~CDlgControlBar() override;

    bool OnInitDialog();

    void SetViewItemRect(int x, int y, int width, int height);
    void ActivatePlazaViewItem();
    void ActivateViewItem(CRoomViewItem* pRoomViewItem);
    void CloseViewItem(IRoomViewItem* pIRoomViewItem);
    void CloseAllViewItem();
    void UpdateTabButtons();
    // Asks the main window to close (WM_CLOSE).
    void ExitHall();
    // A command of the strip's buttons (IDC_PLAZA, IDC_ROOM_TAB + i).
    bool OnCommand(UINT nID);

    // A double click on a service of the tree: starts an application or opens its web room.
    int OpenServerItem(CListServer* pListServer);

    // IServiceLauncherHost
    int ShowMessageBox(const char* pszText, const char* pszCaption, UINT uStyle, int nOptionOne,
                       int nOptionTwo) override;
    int FindViewItem(WORD wKindID, WORD wServerID) override;
    void ReopenViewItem(int nIndex, const char* pszUrl) override;
    bool CreateViewItem(CListServer* pListServer, const char* pszUrl) override;

    // The room in tab nIndex, or null.
    CRoomViewItem* GetRoomViewItem(int nIndex) const;
    CSkinButton& GetPlazaButton() { return m_btPlaza; }
    CSkinCloseButton& GetRoomTab(int nIndex) { return m_btRoomTab[nIndex]; }
    bool HasButtons() const { return m_bButtonsCreated; }

    // Where WM_CLOSE goes (the main window); tests point it elsewhere.
    void SetMainWindow(QObject* pMainWindow) { m_pMainWindow = pMainWindow; }

    COLORREF m_crBackColor = RGB(128, 50, 255);
    int m_nActiveIndex = -1;
    QRect m_rcViewItem;
    IViewItem* m_pActiveViewItem = nullptr;
    IControlBarHost* m_pPlazaViewItem = nullptr;
    CRoomViewItem* m_pNewRoomViewItem = nullptr;
    CRoomViewItem* m_RoomViewItems[MAX_ROOM_VIEW] = {};

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LRESULT OnReleaseViewItem(WPARAM wParam, LPARAM lParam);
    // Closes a room's window and posts its release to this bar.
    void PostRelease(IRoomViewItem* pIRoomViewItem);
    // The room shown in the view rectangle, or null.
    QWidget* ActiveWindow() const;
    CRoomViewItem* HomePage() const;

    CSkinImage m_ImageTabBar;
    bool m_bImageTabBarLocked = false;
    bool m_bButtonsCreated = false;
    CSkinButton m_btPlaza;
    CSkinCloseButton m_btRoomTab[MAX_ROOM_VIEW];
    QRect m_rcRoomTab[MAX_ROOM_VIEW];
    QObject* m_pMainWindow = nullptr;
    // Closed rooms whose posted release has not arrived yet; released with the bar at the latest.
    std::vector<IRoomViewItem*> m_PendingRelease;
};

extern CDlgControlBar* g_pControlBar;
