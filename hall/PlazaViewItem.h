#pragma once
// The plaza view: the main frame's working area. For now it hosts the login dialog and receives
// the session chain's results; the service tree, the tab strip and the home page join it later.

#include "hall/HallMessages.h"
#include "hall/ViewItem.h"

#include <QWidget>

class CDlgLoginRedo;

inline constexpr UINT IDD_PLAZA_VIEW = 102;

class CPlazaViewItem : public QWidget, public IPlazaViewItem {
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

    bool OnInitDialog();
    void OnLogonPlaza();
    void OnCancelConnect();
    // Makes the next showing of the login dialog skip the automatic login.
    void SetReloginFlag();

    // The session chain's first result: the hall's newest version (null: the request failed).
    LRESULT OnClientVersionResult(WPARAM wParam, LPARAM lParam);

    CDlgLoginRedo* GetLoginDialog() const { return m_pDlgLogin; }
    bool IsLoggedOn() const { return m_bLoggedOn != 0; }

    BYTE m_bInitialized = 0;
    BYTE m_bRoomActive = 0;
    BYTE m_bLoggedOn = 0;
    CDlgLoginRedo* m_pDlgLogin = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    // The back-to-login path of a failed step: popup away, the message, the login dialog again.
    void BackToLogin(const char* message);
};
