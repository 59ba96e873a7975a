#pragma once
// The login dialog: account and password, the remembered accounts, automatic login. The object
// lives as long as the plaza view; its window is created for every showing after a login or a
// cancel and destroyed again, while the members keep their values.

#include "hall/login/LoginThread.h"
#include "platform/Types.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class CSkinButton;
class CSkinHyperLink;
struct IPlazaViewItem;

inline constexpr UINT IDD_DLG_LOGIN = 320;
inline constexpr int IDC_ACCOUNT = 1185;
inline constexpr int IDC_PASSWORD = 1186;
inline constexpr int IDC_REMEMBER = 1187;
inline constexpr int IDC_AUTO_LOGIN = 1188;
inline constexpr char OPTION_LOGON_SECTION[] = "OptionLogon";
inline constexpr char REMEMBERED_PASSWORD_MASK[] = "**********";

class CDlgLoginRedo {
public:
    // The view whose StartLogon the dialog's OK calls.
    explicit CDlgLoginRedo(IPlazaViewItem* plazaView = nullptr);
    virtual ~CDlgLoginRedo();
    CDlgLoginRedo(const CDlgLoginRedo&) = delete;
    CDlgLoginRedo& operator=(const CDlgLoginRedo&) = delete;

    // Creates the window (template 320) and runs OnInitDialog; false when it already has one.
    bool Create();
    bool HasWindow() const { return m_pWindow != nullptr; }
    void DestroyWindow();
    QDialog* GetWindow() const { return m_pWindow; }

    int StartLoginThread();
    // On the login thread: the MD5 digest of the password to SessionGateway's logon.
    int SendLogonRequest();
    // Stores a complete login and destroys the window.
    bool SaveLogonInfo();

    bool ValidateInput(bool showErrors);
    void OnOK();
    void OnCancel();
    void OnSetting();
    void OnChangePassword() { m_bPasswordEdited = 1; }
    void OnCheckRemember();
    void OnCheckAutoLogin();
    void OnShowWindow(bool bShow);
    void OnClearAccount();

    // Remembered accounts.
    void LoadAccounts();
    void LoadAccountInfo(const char* account);
    static int FindExactString(QComboBox* combo, const char* text);
    void OnSelchangeAccount();
    void OnEditchangeAccount();

    // Controls while the window exists.
    QComboBox* AccountCombo() const { return m_AccountCombo; }
    QLineEdit* PasswordEdit() const { return m_PasswordEdit; }
    QCheckBox* RememberBox() const { return m_btRemember; }
    QCheckBox* AutoLoginBox() const { return m_btAutoLogin; }
    QPushButton* LogonButton() const { return m_btLogon; }
    QPushButton* ClearButton() const { return m_btClear; }
    CSkinHyperLink* RegisterLink() const { return m_RegisterLink; }
    CSkinHyperLink* FindPasswordLink() const { return m_FindPasswordLink; }
    QLabel* FaceStatic() const { return m_FaceStatic; }

    DWORD m_nUserID = 0;
    char m_szAccount[32] = {};
    char m_szPassword[44] = {};
    CLoginThread m_LoginThread;
    int m_nLogonMode = 0;
    BYTE m_bPasswordEdited = 0;
    BYTE m_bRememberPassword = 0;
    BYTE m_bAutoLoginChecked = 0;
    std::string m_strConfigFile;
    DWORD m_dwFaceID = 0;
    std::vector<std::string> m_AccountArray;

protected:
    // Runs the small dialog that asks what to forget: IDOK or IDCANCEL, and whether only the
    // selected account goes.
    virtual int RunClearAccountDialog(bool* clearSelected);
    // Runs the proxy settings dialog.
    virtual void RunProxySettingDialog();

private:
    class LoginWindow;
    friend class LoginWindow;

    bool OnInitDialog();
    void BuildControls();
    // Shows the face of m_dwFaceID in the face control (through TempFace.jpg).
    void UpdateFace();
    void SetPasswordDisplay();
    void ShowError(const char* text, QWidget* focus);
    void AddAccountSorted(const QString& account);
    std::string AccountKey(const char* account) const;
    // Drops LastUserID and the section's remembered password when they are the account's.
    void ForgetLastLogin(const std::string& account);

    IPlazaViewItem* m_pPlazaViewItem;
    QPointer<QDialog> m_pWindow;
    QComboBox* m_AccountCombo = nullptr;
    QLineEdit* m_PasswordEdit = nullptr;
    QCheckBox* m_btRemember = nullptr;
    QCheckBox* m_btAutoLogin = nullptr;
    QPushButton* m_btLogon = nullptr;
    QPushButton* m_btSetting = nullptr;
    QPushButton* m_btClear = nullptr;
    CSkinButton* m_btClose = nullptr;
    CSkinHyperLink* m_RegisterLink = nullptr;
    CSkinHyperLink* m_FindPasswordLink = nullptr;
    QLabel* m_FaceStatic = nullptr;
    QLabel* m_FamilyLabel = nullptr;
};
