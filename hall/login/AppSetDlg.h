#pragma once
// The proxy settings: edits the [PROXY] keys of AppConfig.ini and writes only what changed.

#include "common/AppConfig.h"
#include "platform/Types.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

inline constexpr UINT IDD_APP_SET = 312;

class CAppSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAppSetDlg(QWidget* parent = nullptr);
    // The same for a given AppConfig.ini.
    CAppSetDlg(const std::string& configPath, QWidget* parent);

    int DoModal() { return exec(); }

    // Message handlers.
    void OnLoad();
    void OnCheckUseProxy();
    void OnCheckUser();
    void OnOK();

    QLineEdit* HostEdit() const { return m_pHost; }
    QLineEdit* PortEdit() const { return m_pPort; }
    QLineEdit* UserEdit() const { return m_pUser; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QCheckBox* UseProxyBox() const { return m_pUseProxy; }
    QCheckBox* CheckUserBox() const { return m_pCheckUser; }

    std::string m_strHost;
    DWORD m_dwPort = 0;
    std::string m_strUserName;
    std::string m_strPassword;
    BOOL m_bUseProxy = FALSE;
    BOOL m_bCheckUser = FALSE;
    ProxyFields m_Loaded;  // the values as read, to write only what changed
    std::string m_strConfigPath;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void accept() override { OnOK(); }

    // The class library's message for a field that must hold a whole number; tests replace it.
    virtual void ShowIntegerMessage();

private:
    void BuildControls();
    // Data exchange: controls into members (false when the port is not a whole number) or back.
    bool UpdateData(bool bSaveAndValidate);
    void EnableFields();

    QLineEdit* m_pHost = nullptr;
    QLineEdit* m_pPort = nullptr;
    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QCheckBox* m_pUseProxy = nullptr;
    QCheckBox* m_pCheckUser = nullptr;
    bool m_bLoaded = false;
};
