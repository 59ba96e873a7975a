#pragma once
// The modal dialog shown when the platform offers a newer hall: newest and running version,
// release notes, and the choice to update now or not. It decides nothing itself: the caller acts
// on IDOK or IDCANCEL.

#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinRichEdit.h"

#include <QDialog>
#include <QLabel>
#include <QPoint>

#include <string>

inline constexpr int IDD_CLIENT_UPDATE = 314;
inline constexpr int CLIENT_UPDATE_MANDATORY = 1;
inline constexpr int CLIENT_UPDATE_OPTIONAL = 2;

inline constexpr int IDC_UPDATE_CLOSE = 1028;
inline constexpr int IDC_UPDATE_INFO = 1178;
inline constexpr int IDC_NEW_VERSION_LABEL = 1191;
inline constexpr int IDC_CURRENT_VERSION_LABEL = 1192;
inline constexpr int IDC_NEW_VERSION = 1193;
inline constexpr int IDC_CURRENT_VERSION = 1194;

class CClientUpdateDlg : public QDialog {
public:
    explicit CClientUpdateDlg(QWidget* parent = nullptr);
    ~CClientUpdateDlg() override;

    // Texts in the hall's code page (GBK).
    void SetUpdateInfo(int nUpdateType, const std::string& strUpdateURL, const std::string& strNewVersion,
                       const std::string& strCurrentVersion, const std::string& strUpdateInfo, const std::string& strUpdateTime);
    // IDOK when the user accepts, IDCANCEL when the user refuses or closes.
    int DoModal();

    void OnOK();
    void OnCancel();
    void OnClose();

    // The control of a template id (buttons 1, 2, 1028; the rich edit; the four statics).
    QWidget* GetControl(int nControlID);

    int m_nUpdateType = 0;
    std::string m_strUpdateURL;
    std::string m_strNewVersion;
    std::string m_strCurrentVersion;
    std::string m_strUpdateInfo;
    std::string m_strUpdateTime;

protected:
    bool OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override;

private:
    CSkinButton m_btClose;
    CSkinButton m_btOK;
    CSkinButton m_btCancel;
    CSkinRichEdit m_UpdateInfoEdit;
    QLabel m_stNewVersionLabel;
    QLabel m_stCurrentVersionLabel;
    QLabel m_stNewVersion;
    QLabel m_stCurrentVersion;
    bool m_bInitialized = false;
    bool m_bDragging = false;
    QPoint m_DragOffset;
};
