#pragma once
// A room: a child dialog with a web view and a bar of five navigation buttons. Each open web
// service gets one, made with new and ended by Release; the plaza's home page is one too, kept
// as a member of the plaza view (never released).

#include "hall/views/BrowserSinks.h"
#include "hall/views/IRoomViewItem.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinTypes.h"

#include <QWidget>

class CHtmlBrowerEx;
class CListServer;

inline constexpr UINT IDD_ROOM_VIEW = 130;
inline constexpr UINT IDC_ROOM_BROWSER = 20;
inline constexpr UINT IDC_WEB_BACK = 101;
inline constexpr UINT IDC_WEB_REFRESH = 102;
inline constexpr UINT IDC_WEB_HOME = 103;
inline constexpr UINT IDC_WEB_FORWARD = 104;
inline constexpr UINT IDC_WEB_STOP = 105;

class CRoomViewItem : public QWidget, public IRoomViewItem, public ICommandStateChangeSink {
public:
    CRoomViewItem();
    ~CRoomViewItem() override;

    // Creates the room's window as a child of pParent (OnInitDialog runs). False when it was
    // already created.
    bool Create(QWidget* pParent);
    bool OnInitDialog();

    // IUnknownEx
    bool IsValid() override;
    bool Release() override;
    void* QueryInterface(const GUID& iid, DWORD version) override;
    // IViewItem
    HWND GetWindowHandle() override { return this; }
    // IRoomViewItem
    void CloseRoom() override;
    tagListKindInfo* GetKindInfo() override;
    tagListServerInfo* GetServerInfo() override;
    // ICommandStateChangeSink
    bool OnCommandStateChange(long nCommand, BOOL bEnable) override;

    bool SetServerItem(CListServer* pListServer);
    CListServer* GetServerItem() const { return m_pListServer; }
    void Navigate(const char* pszURL);
    // A button's command (IDC_WEB_*).
    void OnCommand(UINT nID);

    void SetBackColor(COLORREF crBackColor);
    COLORREF GetBackColor() const { return m_crBackColor; }
    // The room's window exists (created and not closed).
    bool IsWindowAlive() const { return m_bWindowAlive; }

    CHtmlBrowerEx* GetBrowser() const { return m_pHtmlBrower; }
    CSkinButton& GetButton(UINT nID);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RectifyControl(int cx, int cy);

    BYTE m_bInitialized = 0;
    bool m_bWindowAlive = false;
    CHtmlBrowerEx* m_pHtmlBrower = nullptr;
    CListServer* m_pListServer = nullptr;
    COLORREF m_crBackColor = RGB(255, 255, 255);
    CSkinButton m_btBack;
    CSkinButton m_btRefresh;
    CSkinButton m_btHome;
    CSkinButton m_btForward;
    CSkinButton m_btStop;
    CSkinImage m_ImageBar;
    bool m_bImageBarLocked = false;
};
