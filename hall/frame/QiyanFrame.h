#pragma once
// The hall's main window: a borderless frame drawn from the skin pack with a 100-pixel header
// (logo, product name, six web tabs, the user's photo and name, caption buttons) above the plaza
// view. It stays hidden until the session chain's last step shows it; closing it ends the hall.
// It also owns the tray icon, the hot key, the three view modes and the mini frame's docking.

#include "hall/frame/FrameDock.h"
#include "hall/frame/IUserSettingsDialog.h"
#include "hall/program/HallMessages.h"
#include "hall/plaza/PlazaViewItem.h"
#include "kits/skinkit/PngImage.h"
#include "kits/skinkit/SkinImage.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMenuEx;
class CSkinButton;
class CAboutDlg;
class QSystemTrayIcon;
class QPainter;
struct INamedPipeServerEngine;

inline constexpr int VIEW_MODE_NORMAL = 0;
inline constexpr int VIEW_MODE_TREE = 1;
inline constexpr int VIEW_MODE_WEB = 2;

inline constexpr WORD IDM_SWITCH_ACCOUNT = 1324;
inline constexpr WORD IDM_ABOUT = 1325;
inline constexpr WORD IDM_EXIT = 1326;
inline constexpr WORD IDM_SHOW_HALL = 1327;
inline constexpr WORD IDM_USER_SETTINGS = 1328;
inline constexpr int IDH_SHOW_HALL = 256;
inline constexpr int IDT_DOCK_SLIDE = 275;
inline constexpr UINT IDR_USER_MENU = 290;

inline constexpr WORD IDC_BT_FRAME_MIN = 1000;
inline constexpr WORD IDC_BT_FRAME_MAX = 1001;
inline constexpr WORD IDC_BT_FRAME_CLOSE = 1002;
inline constexpr WORD IDC_BT_TREE_ONLY = 1003;
inline constexpr WORD IDC_BT_WEB_ONLY = 1004;
inline constexpr WORD IDC_BT_USER_MENU = 1005;

class CQiyanFrame : public QWidget {
    Q_OBJECT
public:
    // What the frame calls in parts it does not own; each may be left empty (skipped).
    struct FrameLinks {
        std::function<void(const std::string& url, int flag)> navigateWebPage;  // plaza view
        std::function<void()> closeAllViewItem;                                  // control bar
        std::function<void(int x, int y, int cx, int cy)> setViewItemRect;      // control bar
        std::function<void()> exitHall;                                          // button 1002
        std::function<int()> treeWidth;                // the service tree window's width
        std::function<int()> treeRight;                // its right edge in frame coordinates
        std::function<int()> controlBarLeft;           // the control bar's left edge
        std::function<void(int mode)> applyViewMode;   // shows or hides the plaza view's parts
        std::function<void()> showLoginDialog;         // after a switch of account
        std::function<INamedPipeServerEngine*()> pipeServer;  // default: the loaded pipe server
    };
    // Shows a popup menu at a screen point and returns the chosen command (0: none). Tests
    // replace it; the default tracks the menu modally.
    using PopupTracker = std::function<UINT(CMenuEx& menu, const QPoint& at)>;
    // Makes the frame's profile dialog (hidden, under the frame) when the frame is created.
    using UserSettingsMaker = std::function<std::unique_ptr<IUserSettingsDialog>(CQiyanFrame& frame)>;
    static void SetUserSettingsMaker(UserSettingsMaker maker);
    // Whether the desktop shows tray icons; tests replace it (empty: ask the desktop).
    static void SetTrayProbe(std::function<bool()> probe);

    CQiyanFrame();
    ~CQiyanFrame() override;

    // Builds the plaza view (which shows the login dialog), the skin, the tray icon, the hot key.
    bool OnCreate();
    // A second start asks the running hall to come forward: the frame of a session, or the
    // login dialog while nobody is logged in, restored, on top and active.
    void BringToFront();

    void SetFrameLinks(FrameLinks links);
    static void SetPopupTracker(PopupTracker tracker);

    bool MaximizeToWorkArea();
    bool RestoreNormalSize();
    void ToggleMaximize();
    void RepositionArrowButtons();
    void InvalidateUserInfo();
    static void DrawOutlinedText(QPainter* dc, const char* text, COLORREF textColour, COLORREF outlineColour, int x, int y);

    // Commands 1324 - 1328; false for any other id.
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    void OnBtnUserMenu();
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnHotKey(WPARAM id, LPARAM lParam);
    // The close procedure; true when the frame may go.
    bool OnClose();
    void OnSwitchAccount();
    void ShowUserSettings();
    void OpenHomeTab();
    void OpenShopTab();
    void OpenBBSTab();
    void OpenLibraryTab();
    void OpenFenwoldTab();
    void OpenHelpTab();
    // The tab at that index (0 .. 5) opens its [PLAZA] address.
    void OpenTab(int index);

    void SetViewMode(int mode);
    void ToggleTreeOnlyMode();
    void ToggleWebOnlyMode();
    void DockToNearestEdge();
    void SlideDockedFrame(bool hide);
    // Timer, non-client mouse move and system restore of the docking state.
    void OnDockTimer();
    void OnNcMouseMove();
    void OnSysRestore();
    // The moving step for a proposed window rectangle; returns the adjusted one.
    QRect OnMoving(const QRect& proposed, const QPoint& cursor);

    // The hot key through an X11 key grab; false (logged) when the session has no X11.
    bool RegisterHotKey(WORD hotKey);

    // Hit areas of the 4-pixel border: 0 client, else one of the Windows codes HTLEFT ...
    static int HitTest(const QPoint& client, const QSize& size);
    // The first normal rectangle, 1024 x 738 centred in the work area.
    static QRect CenteredNormalRect(const QRect& workArea);
    static QRect TabRect(int index);
    static const char* TabKey(int index);
    // Items of the menus in order (0 for a separator).
    static std::vector<UINT> UserMenuItems();
    static std::vector<UINT> TrayMenuItems(bool loggedIn);
    static const char* CommandText(UINT id);

    bool IsTrayIconAdded() const { return m_pTrayIcon != nullptr; }
    // A tray icon that the desktop shows: a minimized frame can hide behind it.
    bool HasTray() const;
    bool IsHotKeyRegistered() const { return m_bHotKeyRegistered; }
    bool IsTopmost() const { return m_bTopmost; }
    bool IsDockTimerActive() const { return m_nDockTimer != 0; }
    QRect GetWorkArea() const;
    CSkinButton* Button(WORD id) const;
    CMenuEx* GetPopupMenu() const { return m_pPopupMenu; }

    bool m_bSkipNormalRect = false;
    int m_nViewMode = VIEW_MODE_NORMAL;
    bool m_bSkipCloseConfirm = false;
    CPlazaViewItem m_PlazaViewItem;
    CAboutDlg* m_pAboutDlg = nullptr;
    // The personal profile dialog; null when the program made none.
    std::unique_ptr<IUserSettingsDialog> m_pUserInfoSetDlg;
    bool m_bMaximized = false;
    QRect m_rcNormal;
    QRect m_rcTabButton[6];
    QRect m_rcUserPhoto;
    bool m_bHover[7] = {};
    bool m_bRestoredWhileDocked = false;
    bool m_bExitHeartbeat = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LoadSkin();
    void LoadPng(CPngImage& image, const char* name);
    void LoadBmp(CSkinImage& image, const char* name);
    void SetButtonFace(WORD id, CSkinImage& image);
    void SetButtonFace(WORD id, const char* name);
    void AddTrayIcon();
    void DeleteTrayIcon();
    CMenuEx* BuildPopupMenu(const std::vector<UINT>& items);
    void FreePopupMenu();
    void RunPopup(const std::vector<UINT>& items, const QPoint& at);
    void StartDockTimer();
    void StopDockTimer();
    void SetTopmost(bool topmost);
    void LayoutChildren();
    void ShowNormalForeground();
    void ApplyMinimumSize();
    void PlaceFrame(const QRect& r);
    INamedPipeServerEngine* PipeServer() const;
    bool InDockingState() const { return m_nViewMode == VIEW_MODE_TREE && !m_bMaximized; }

    FrameLinks m_Links;
    CMenuEx* m_pPopupMenu = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_pTrayIcon;
    bool m_bHotKeyRegistered = false;
    bool m_bTopmost = false;
    bool m_bSkinLoaded = false;
    int m_nDockTimer = 0;
    bool m_bSettingGeometry = false;
    QPoint m_LastPos;
    QRect m_LastGeometry;  // the last geometry in no window-manager state

    CPngImage m_ImageLogo;
    CPngImage m_ImageTopL, m_ImageTopR, m_ImageBottomL, m_ImageBottomR, m_ImageCapL, m_ImageCapR, m_ImageSpliter;
    CSkinImage m_ImageTopM, m_ImageMiddleL, m_ImageMiddleR, m_ImageBottomM;
    CPngImage m_ImageTab[7][2];
    CSkinImage m_ImageLeftArrow, m_ImageRightArrow, m_ImageMax, m_ImageRestore;
    CSkinButton* m_btUserMenu = nullptr;
    CSkinButton* m_btMinimize = nullptr;
    CSkinButton* m_btMaximize = nullptr;
    CSkinButton* m_btClose = nullptr;
    CSkinButton* m_btTreeOnly = nullptr;
    CSkinButton* m_btWebOnly = nullptr;
};
