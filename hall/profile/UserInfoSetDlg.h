#pragma once
// The personal profile dialog: the user's profile on an information page and a rights page,
// the face picture and its picker. OK sends a changed profile through ProfileGateway, updates
// the logged-in user block and remembers the face for the account. Created once and then only
// shown and hidden.

#include "common/interfaces/UserServiceEngine.h"
#include "hall/frame/IUserSettingsDialog.h"
#include "hall/profile/CollocateBar.h"
#include "hall/profile/DlgSetFace.h"
#include "hall/profile/UserInfoSet.h"
#include "hall/profile/UserRightView.h"
#include "kits/skinkit/PngImage.h"
#include "kits/skinkit/SkinButton.h"

#include <QDialog>
#include <QLabel>
#include <QPoint>

#include <functional>
#include <memory>
#include <string>

inline constexpr UINT IDD_USER_INFO_SET_DLG = 304;
inline constexpr int IDC_USER_SET_CLOSE = 1156;
inline constexpr int IDC_USER_SET_FACE = 1157;
inline constexpr int IDC_USER_FACE_STATIC = 1197;
inline constexpr char USER_FACE_TEMP_FILE[] = "TempFaceSetDlg.jpg";
inline constexpr char OPTION_LOGON_KEY[] = "Software\\Morlan\\VelkClient\\OptionLogon";

class CUserInfoSetDlg : public QDialog, public IUserSettingsDialog {
public:
    explicit CUserInfoSetDlg(QWidget* parent = nullptr);
    ~CUserInfoSetDlg() override;

    // Makes every main frame create its profile dialog this way: hidden, under the frame,
    // repainting the frame's user block after a saved change.
    static void Install();

    // IUserSettingsDialog
    QDialog* GetDialog() override { return this; }

    // Builds the dialog's controls once, without showing it.
    bool Create();

    // Copies the record (ProfileGateway's, not kept); null is ignored.
    void SetUserInfo(const tagUserInfo* pUserInfo) override;
    void SetFaceID(WORD wFaceID);
    // The chosen face into the record's ImageID; true when it changed it.
    bool UpdateFaceID();
    bool UpdateFaceID(tagUserInfo& info) const;
    // Run when a sent profile changed the logged-in user (the frame repaints its user area).
    void SetUserInfoChangedCallback(std::function<void()> callback) { m_fnUserInfoChanged = std::move(callback); }

    void OnOK();
    void OnCancel();
    void OnBnClickedSetFace();

    const tagUserInfo* GetUserInfo() const { return m_pUserInfo.get(); }
    WORD GetFaceID() const { return m_wFaceID; }
    QWidget* GetControl(int nControlID);

    CDlgSetFace m_FaceDlg;
    CCollocateBar m_CollocateBar;
    CUserInfoSet m_UserInfoSet;
    CUserRightView m_UserRightView;

protected:
    bool OnInitDialog();
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override;
    void accept() override;

private:
    void OnShowWindow();
    void UpdateFacePicture();
    void RememberFace();

    std::unique_ptr<tagUserInfo> m_pUserInfo;
    WORD m_wFaceID = 0;
    CPngImage m_ImageBack;
    CSkinButton m_btOK;
    CSkinButton m_btCancel;
    CSkinButton m_btClose;
    CSkinButton m_btSetFace;
    QLabel m_FaceStatic;
    std::function<void()> m_fnUserInfoChanged;
    bool m_bInitialized = false;
    int m_nShownFace = -1;  // the face the picture control holds
    bool m_bDragging = false;
    QPoint m_DragOffset;
};
