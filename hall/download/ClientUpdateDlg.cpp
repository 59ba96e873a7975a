/*
 * Shows the modal prompt for a hall update, with both version numbers and the update notes. The
 * caller passes the data with SetUpdateInfo and then runs DoModal, which fills the controls once
 * and returns IDOK or IDCANCEL. Layout is done in dialog units in the constructor, while skin
 * images and texts wait for OnInitDialog. The dialog has no system frame, so it paints its own
 * background and handles its own dragging.
 */
#include "hall/download/ClientUpdateDlg.h"

#include "hall/program/Globals.h"
#include "kits/corekit/GbkText.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/DialogUnits.h"
#include "kits/skinkit/SkinDpi.h"
#include "kits/skinkit/SkinTypes.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {

// Template 314 in dialog units.
constexpr int kDialogWidth = 390;
constexpr int kDialogHeight = 284;

// Labels draw their text in the WindowText role, so only that entry of the palette copy is
// changed. A COLORREF keeps red in the lowest byte: 0x0000FF is pure red, and 0x1D9359 is red 89,
// green 147, blue 29.
void SetTextColour(QLabel& label, COLORREF colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ColorFromRef(colour));
    label.setPalette(palette);
}

// Leaves the button as it is when no resource data is loaded or the named image can't be read, so
// the dialog still works without a skin.
void SetButtonFromSkin(CSkinButton& button, const std::string& name, bool bShaped) {
    CResData* res = g_GlobalUnits.m_pResData;
    if (res == nullptr || !res->IsLoaded()) return;
    unsigned long size = 0;
    if (const unsigned char* bytes = res->ReadData(name, size)) button.SetButtonImage(bytes, static_cast<long>(size), bShaped);
}

}  // namespace

// The controls are members and also children of the dialog. Members are destroyed before the
// QDialog base, and each then leaves its parent's child list, so Qt doesn't delete them a second
// time.
CClientUpdateDlg::CClientUpdateDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_btClose(this),
      m_btOK(this),
      m_btCancel(this),
      m_UpdateInfoEdit(this),
      m_stNewVersionLabel(this),
      m_stCurrentVersionLabel(this),
      m_stNewVersion(this),
      m_stCurrentVersion(this) {
    // Sizes are given in dialog units and converted with this font's metrics, so the font and the
    // layout have to change together.
    const CDialogUnits units(GbkToQString("宋体"), 9);
    setFont(units.GetFont());
    setFixedSize(units.ToPixelsX(kDialogWidth), units.ToPixelsY(kDialogHeight));

    m_btClose.setGeometry(units.MapDialogRect(kDialogWidth - 18, 3, 14, 12));
    m_btOK.setGeometry(units.MapDialogRect(120, 250, 64, 18));
    m_btCancel.setGeometry(units.MapDialogRect(206, 250, 64, 18));
    m_stNewVersionLabel.setGeometry(units.MapDialogRect(40, 62, 60, 10));
    m_stNewVersion.setGeometry(units.MapDialogRect(104, 62, 200, 10));
    m_stCurrentVersionLabel.setGeometry(units.MapDialogRect(40, 78, 60, 10));
    m_stCurrentVersion.setGeometry(units.MapDialogRect(104, 78, 200, 10));
    m_UpdateInfoEdit.setGeometry(units.MapDialogRect(40, 96, 310, 144));

    m_stNewVersionLabel.setText(GbkToQString("最 新 版 本："));
    m_stCurrentVersionLabel.setText(GbkToQString("当 前 版 本："));
    SetTextColour(m_stNewVersionLabel, 0x1D9359);
    SetTextColour(m_stCurrentVersionLabel, 0x1D9359);
    SetTextColour(m_stNewVersion, 0x0000FF);
    SetTextColour(m_stCurrentVersion, 0x000000);

    m_UpdateInfoEdit.setReadOnly(true);
    m_UpdateInfoEdit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Push buttons in a QDialog are auto-default unless told otherwise; turning that off for the
    // other two keeps OK as the default even when one of them has the focus.
    m_btOK.setDefault(true);
    m_btCancel.setAutoDefault(false);
    m_btClose.setAutoDefault(false);
    connect(&m_btOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(&m_btCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(&m_btClose, &QPushButton::clicked, this, [this] { OnClose(); });
}

CClientUpdateDlg::~CClientUpdateDlg() = default;

// Only stores the values. OnInitDialog copies the versions and notes into the controls once, so
// this must be called before the dialog is first shown.
void CClientUpdateDlg::SetUpdateInfo(int nUpdateType, const std::string& strUpdateURL, const std::string& strNewVersion,
                                     const std::string& strCurrentVersion, const std::string& strUpdateInfo,
                                     const std::string& strUpdateTime) {
    m_nUpdateType = nUpdateType;
    m_strUpdateURL = strUpdateURL;
    m_strNewVersion = strNewVersion;
    m_strCurrentVersion = strCurrentVersion;
    m_strUpdateInfo = strUpdateInfo;
    m_strUpdateTime = strUpdateTime;
}

// Fills the controls before exec shows the window; showEvent then finds the flag set and doesn't
// repeat it. The result is the code given to done().
int CClientUpdateDlg::DoModal() {
    if (!m_bInitialized) OnInitDialog();
    return exec();
}

// Maps a control ID to its widget, null for an unknown ID. The widgets stay owned by the dialog.
QWidget* CClientUpdateDlg::GetControl(int nControlID) {
    switch (nControlID) {
        case IDOK: return &m_btOK;
        case IDCANCEL: return &m_btCancel;
        case IDC_UPDATE_CLOSE: return &m_btClose;
        case IDC_UPDATE_INFO: return &m_UpdateInfoEdit;
        case IDC_NEW_VERSION_LABEL: return &m_stNewVersionLabel;
        case IDC_CURRENT_VERSION_LABEL: return &m_stCurrentVersionLabel;
        case IDC_NEW_VERSION: return &m_stNewVersion;
        case IDC_CURRENT_VERSION: return &m_stCurrentVersion;
        default: return nullptr;
    }
}

bool CClientUpdateDlg::OnInitDialog() {
    // Set first, so both DoModal and showEvent see the work as done.
    m_bInitialized = true;
    const int dpi = skin::ScreenDpiX(this);
    SetButtonFromSkin(m_btClose, "Frame\\btnUpdateDlgClose.bmp", true);
    // OK and Cancel take an image name chosen for the screen's DPI, while the close button uses
    // one name at every DPI.
    SetButtonFromSkin(m_btOK, skin::DpiImageName("Frame\\btnUpdateDlgOK.bmp", dpi), false);
    SetButtonFromSkin(m_btCancel, skin::DpiImageName("Frame\\btnUpdateDlgCancel.bmp", dpi), false);
    // The close button keeps its place at the top right whatever size its image gives it.
    m_btClose.move(width() - m_btClose.width() - 4, 4);

    m_stNewVersion.setText(GbkToQString(m_strNewVersion));
    m_stCurrentVersion.setText(GbkToQString(m_strCurrentVersion));
    m_UpdateInfoEdit.SetBGColor(0xFF00FF, 0xFF0000);
    m_UpdateInfoEdit.SetWindowText(m_strUpdateInfo.c_str());
    return true;
}

void CClientUpdateDlg::showEvent(QShowEvent* event) {
    // Covers a dialog shown directly, without DoModal.
    if (!m_bInitialized) OnInitDialog();
    QDialog::showEvent(event);
}

void CClientUpdateDlg::paintEvent(QPaintEvent*) {
    // Loaded on the first paint and kept for later ones. If the resource is missing, the plain
    // window colour is painted instead.
    static const QImage background(QStringLiteral(":/res/bitmap/341.bmp"));
    QPainter dc(this);
    if (background.isNull()) {
        dc.fillRect(rect(), palette().window());
        return;
    }
    // Plain stretching, no smoothing.
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.drawImage(rect(), background);
}

void CClientUpdateDlg::OnOK() { done(IDOK); }

// An optional update is declined at once. For a mandatory one the user is asked first: Yes ends
// the dialog with IDCANCEL, while No returns here with the dialog still open.
void CClientUpdateDlg::OnCancel() {
    if (m_nUpdateType == CLIENT_UPDATE_MANDATORY) {
        const int answer = CGlobalUnits::ShowMessageBox(
            "旧版本程序已经不能使用，如果您选择取消更新，栖岩大厅将关闭！\n你确定不对栖岩大厅进行更新吗？", "提示信息",
            MB_YESNO | MB_ICONINFORMATION, 1, 5, nullptr);
        // No (reported as 2) keeps the update on offer.
        if (answer == IDCANCEL) return;
    }
    done(IDCANCEL);
}

void CClientUpdateDlg::OnClose() { done(IDCANCEL); }

// QDialog calls this for its own ways of closing, such as a close request from the window system,
// so those get the mandatory question too.
void CClientUpdateDlg::reject() { OnCancel(); }

// Enter and Escape are handled before QDialog sees them, so Enter accepts without looking for a
// default button.
void CClientUpdateDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: OnOK(); return;
        case Qt::Key_Escape: OnCancel(); return;
        default: QDialog::keyPressEvent(event);
    }
}

void CClientUpdateDlg::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        // The borderless dialog moves with the mouse from anywhere.
        m_bDragging = true;
        // The grip point relative to the window's corner, in screen coordinates. Pressed at (500,
        // 300) with the corner at (400, 250), it is (100, 50); moving the mouse to (520, 310) then
        // puts the corner at (420, 260).
        m_DragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void CClientUpdateDlg::mouseMoveEvent(QMouseEvent* event) {
    // The held button is checked as well as the flag, so a release that never reached the dialog
    // doesn't leave it following the mouse.
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_DragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CClientUpdateDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_bDragging = false;
    QDialog::mouseReleaseEvent(event);
}
