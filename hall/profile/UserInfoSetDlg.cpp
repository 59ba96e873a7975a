/*
 * Runs a skinned, frameless dialog that edits a private copy of the user's record. The controls
 * are built once, by Create or the first show, and a show or hide made by the program loads them
 * again from that record. OnOK gathers the page's fields and the chosen face into a second copy,
 * sends it, and on success writes it to the record and to the logged-in user in g_GlobalUnits;
 * Cancel changes neither. SetUserInfo gives the information page its record pointer, so it belongs
 * before the first show. Face changes reach the screen through a repaint, which rebuilds the
 * picture when needed.
 */
#include "hall/profile/UserInfoSetDlg.h"

#include "common/AppConfig.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/program/GlobalUnits.h"
#include "hall/program/Globals.h"
#include "hall/program/HallMessages.h"
#include "kits/corekit/GbkText.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/DialogUnits.h"
#include "kits/skinkit/SkinDpi.h"
#include "kits/skinkit/SkinTypes.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Template 304 in dialog units.
constexpr int kDialogWidth = 391;
constexpr int kDialogHeight = 285;
constexpr UINT kMessageStyle = 64;  // MB_ICONINFORMATION
// The face picture control and the area repainted when the face changes.
const QRect kFaceRect(38, 51, 49, 49);

// Null with a size of 0 when no skin pack is loaded, so callers test the pointer and keep their
// defaults.
const unsigned char* SkinBytes(const std::string& name, unsigned long& size) {
    size = 0;
    CResData* res = g_GlobalUnits.m_pResData;
    if (res == nullptr || !res->IsLoaded()) return nullptr;
    return res->ReadData(name, size);
}

// Without the image the button stays as it was; OnInitDialog then finds HasButtonImage false and
// gives it a fixed size.
void LoadButton(CSkinButton& button, const std::string& name) {
    unsigned long size = 0;
    if (const unsigned char* bytes = SkinBytes(name, size)) button.SetButtonImage(bytes, static_cast<long>(size), false);
}

bool IsSkinLoaded() { return g_GlobalUnits.m_pResData != nullptr && g_GlobalUnits.m_pResData->IsLoaded(); }

// The decimal value of a text as the record carries it; 0 for empty or not a number.
long DecimalValue(const std::string& text) {
    if (text.empty()) return 0;
    // strtol sets errno only on failure, so an ERANGE left by an earlier call would turn a good
    // number into 0.
    errno = 0;
    char* end = nullptr;
    // Text after the digits is ignored: "12abc" gives 12. For "abc" end stays at the start, and a
    // number too large for a long sets errno; both give 0.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0) return 0;
    return value;
}

// The session's user directory when one is set, otherwise a folder named after the program inside
// the user's profile folder.
std::string UserFolder() {
    if (g_GlobalUnits.m_szUserDirectory[0] != 0) return g_GlobalUnits.m_szUserDirectory;
    return GetUserProfileFolder() + "/" + GetProgramBaseName(GetProgramPath());
}

}  // namespace

CUserInfoSetDlg::CUserInfoSetDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_FaceDlg(nullptr),
      m_pUserInfo(std::make_unique<tagUserInfo>()),
      m_btOK(this),
      m_btCancel(this),
      m_btClose(this),
      m_btSetFace(this),
      m_FaceStatic(this) {
    // This size only stands until OnInitDialog, which takes the size of the background image
    // instead.
    const CDialogUnits units(GbkToQString("宋体"), 9);
    setFont(units.GetFont());
    resize(units.ToPixelsX(kDialogWidth), units.ToPixelsY(kDialogHeight));
    m_btOK.setText(GbkToQString("确定"));
    m_btCancel.setText(GbkToQString("取消"));
    m_btSetFace.setText(GbkToQString("更换头像"));
    // Buttons in a QDialog are auto-default, so Enter would click whichever of them has the focus,
    // Cancel included.
    for (CSkinButton* button : {&m_btOK, &m_btCancel, &m_btClose, &m_btSetFace}) button->setAutoDefault(false);
    m_FaceStatic.setGeometry(kFaceRect);
    connect(&m_btOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(&m_btCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(&m_btClose, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(&m_btSetFace, &QPushButton::clicked, this, [this] { OnBnClickedSetFace(); });
}

CUserInfoSetDlg::~CUserInfoSetDlg() = default;

// The callback keeps a reference to the frame, so the frame must outlive the dialog's use of it.
// Create runs before the callback is set; building the controls does not need it.
void CUserInfoSetDlg::Install() {
    CQiyanFrame::SetUserSettingsMaker([](CQiyanFrame& frame) -> std::unique_ptr<IUserSettingsDialog> {
        auto dialog = std::make_unique<CUserInfoSetDlg>(&frame);
        dialog->Create();
        dialog->SetUserInfoChangedCallback([&frame] { frame.InvalidateUserInfo(); });
        return dialog;
    });
}

QWidget* CUserInfoSetDlg::GetControl(int nControlID) {
    switch (nControlID) {
        case IDOK: return &m_btOK;
        case IDCANCEL: return &m_btCancel;
        case IDC_USER_SET_CLOSE: return &m_btClose;
        case IDC_USER_SET_FACE: return &m_btSetFace;
        case IDC_USER_FACE_STATIC: return &m_FaceStatic;
        case IDC_COLLOCATE_BAR: return &m_CollocateBar;
        default: return nullptr;
    }
}

bool CUserInfoSetDlg::Create() {
    if (!m_bInitialized) OnInitDialog();
    return true;
}

// The order matters: images first, because they set the sizes of the window and the buttons, then
// the positions worked out from those sizes. Distances written as d * n / 96 are for 96 DPI and
// are rounded down, so at d = 120 the page area's left edge of 142 becomes 177. The face rectangle
// and the button margins are plain pixels and do not scale.
bool CUserInfoSetDlg::OnInitDialog() {
    // Set before the work, so that a show or Create reached from here cannot build the controls
    // twice.
    m_bInitialized = true;
    const int d = skin::ScreenDpiX(this);
    // 1. Images.
    if (IsSkinLoaded()) {
        unsigned long size = 0;
        if (const unsigned char* bytes = SkinBytes(skin::DpiImageName("Frame\\person_big_bg.png", d), size))
            m_ImageBack.LoadImage(bytes, static_cast<long>(size));
        LoadButton(m_btOK, "Frame\\person_button.bmp");
        LoadButton(m_btCancel, "Frame\\person_button02.bmp");
        LoadButton(m_btClose, skin::DpiImageName("Frame\\FRAME_CLOSE.bmp", d));
        LoadButton(m_btSetFace, skin::DpiImageName("Frame\\btn_SetFacekit.bmp", d));
    }
    // Fixed sizes for buttons without an image; the positions below are worked out from them.
    if (!m_btOK.HasButtonImage()) m_btOK.resize(75, 25);
    if (!m_btCancel.HasButtonImage()) m_btCancel.resize(75, 25);
    if (!m_btSetFace.HasButtonImage()) m_btSetFace.resize(72, 24);
    if (!m_btClose.HasButtonImage()) m_btClose.resize(20, 20);
    // 2. The background's size (what Skinkit reports when there is none), centred.
    resize(m_ImageBack.GetWidth(), m_ImageBack.GetHeight());
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    // The buttons' places are not given by the images: OK and Cancel at the bottom right, the
    // face button below the picture.
    m_btSetFace.move(kFaceRect.left() + (kFaceRect.width() - m_btSetFace.width()) / 2, kFaceRect.bottom() + 6);
    // Both places count from the right edge, and OK's assumes that Cancel is as wide as OK. With
    // 75 pixel buttons OK starts at width - 170 and ends at width - 95, and Cancel starts at width
    // - 85, which leaves a gap of 10.
    m_btOK.move(width() - 2 * m_btOK.width() - 20, height() - m_btOK.height() - 6);
    m_btCancel.move(width() - m_btCancel.width() - 10, height() - m_btCancel.height() - 6);
    m_btClose.move(width() - m_btClose.width(), 0);
    // 3. The page bar.
    m_CollocateBar.Create(this, QRect(d * 12 / 96, d * 143 / 96, d * 117 / 96, d * 48 / 96));
    // 4. The page area.
    m_CollocateBar.SetItemRect(QRect(QPoint(d * 142 / 96, d * 34 / 96), QPoint(width() - d * 5 / 96 - 1, height() - d * 38 / 96 - 1)));
    // 5. The pages.
    m_UserInfoSet.m_cbImageIndex = 0;
    m_UserRightView.m_cbImageIndex = 1;
    // Adding only registers a page. The bar makes its window when it is first switched to, so the
    // rights page loads nothing until the user opens it.
    m_CollocateBar.AddItem(&m_UserInfoSet);
    m_CollocateBar.AddItem(&m_UserRightView);
    // 6. The face picture, centred.
    m_FaceStatic.setAlignment(Qt::AlignCenter);
    return true;
}

void CUserInfoSetDlg::SetUserInfo(const tagUserInfo* pUserInfo) {
    if (pUserInfo == nullptr) return;
    *m_pUserInfo = *pUserInfo;
    // The page shares the dialog's copy. Later calls overwrite the same object, so this pointer
    // stays good for as long as the dialog lives.
    m_UserInfoSet.m_pUserInfo = m_pUserInfo.get();
}

void CUserInfoSetDlg::SetFaceID(WORD wFaceID) {
    if (wFaceID == m_wFaceID) return;
    m_wFaceID = wFaceID;
    // Only asks for a repaint; paintEvent then calls UpdateFacePicture, which makes the new
    // picture.
    update(kFaceRect);
}

bool CUserInfoSetDlg::UpdateFaceID() {
    if (!m_pUserInfo) return false;
    return UpdateFaceID(*m_pUserInfo);
}

// Compares as text, not as numbers: a record holding "007" shows face 7, yet "7" differs from it
// and counts as a change. In the same way an empty ImageID becomes "0".
bool CUserInfoSetDlg::UpdateFaceID(tagUserInfo& info) const {
    const std::string face = std::to_string(m_wFaceID);
    if (face == info.ImageID) return false;
    info.ImageID = face;
    return true;
}

void CUserInfoSetDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialized) OnInitDialog();
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Reloading then would throw away what the user is typing.
    if (!event->spontaneous()) OnShowWindow();
}

void CUserInfoSetDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) OnShowWindow();
}

void CUserInfoSetDlg::OnShowWindow() {
    // Every opening starts from the record: edits of an earlier opening are dropped.
    m_CollocateBar.SwitchTo(&m_UserInfoSet);
    SetFaceID(static_cast<WORD>(DecimalValue(m_pUserInfo->ImageID)));
    // SwitchTo reloads a page only when it makes its window, so a page that already exists needs
    // this call to drop old edits.
    m_UserInfoSet.ReloadItem();
}

// The picker starts on the current face and hands back its choice in m_nSelectFace, where -1 means
// none. The choice stays in the dialog until OnOK puts it in the record, so after Cancel the next
// opening shows the recorded face again.
void CUserInfoSetDlg::OnBnClickedSetFace() {
    m_FaceDlg.m_nSelectFace = m_wFaceID;
    if (m_FaceDlg.DoModal() == IDOK && m_FaceDlg.m_nSelectFace != -1) SetFaceID(static_cast<WORD>(m_FaceDlg.m_nSelectFace));
}

void CUserInfoSetDlg::UpdateFacePicture() {
    // The picture goes through the user's file, as the hall's other face pictures do; made
    // again only when the face changed, since setting it repaints the dialog.
    if (m_nShownFace == m_wFaceID) return;
    // Noted before the picture is set: the repaint that setPixmap causes then stops at the test
    // above instead of building the picture again.
    m_nShownFace = m_wFaceID;
    QImage face(FACE_WIDTH, FACE_HEIGHT, QImage::Format_RGB32);
    // Stays as a plain white picture when there is no face resource to draw from.
    face.fill(Qt::white);
    if (IFacekitRes* faces = g_GlobalUnits.GetFacekitRes()) {
        QPainter p(&face);
        faces->DrawFace(&p, 0, 0, m_wFaceID);
    }
    const QImage scaled = face.scaled(m_FaceStatic.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The picture in memory is the fallback: it is shown if the folder cannot be made or the file
    // cannot be saved or read back.
    QImage shown = scaled;
    const std::string folder = UserFolder();
    if (MakeFolders(folder)) {
        const QString file = QString::fromStdString(folder + "/" + USER_FACE_TEMP_FILE);
        if (scaled.save(file, "JPG")) {
            const QImage loaded(file);
            if (!loaded.isNull()) shown = loaded;
        }
    }
    m_FaceStatic.setPixmap(QPixmap::fromImage(shown));
    m_FaceStatic.show();
}

void CUserInfoSetDlg::paintEvent(QPaintEvent*) {
    QPixmap buffer(size());
    buffer.fill(Qt::white);
    {
        // The inner block ends this painter, so that buffer is no longer being painted on when it
        // is drawn to the window.
        QPainter dc(&buffer);
        m_ImageBack.DrawImage(&dc, 0, 0);
    }
    UpdateFacePicture();
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CUserInfoSetDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized() || width() <= 0 || height() <= 0) return;
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 4.5, 4.5);
    // A frameless window gets its rounded corners from this mask, which depends on the size and so
    // is made again on each resize.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    m_btClose.move(width() - m_btClose.width(), 0);
}

void CUserInfoSetDlg::OnOK() {
    // 1. Both always run. The edits go into a copy: the record takes them only once the
    // platform has accepted them, so an edit that was not saved is never shown as saved and a
    // second OK sends it again.
    tagUserInfo edited = *m_pUserInfo;
    const bool infoChanged = m_UserInfoSet.CollectUserInfo(edited);
    const bool faceChanged = UpdateFaceID(edited);
    if (infoChanged || faceChanged) {
        // 2. The e-mail check.
        if (!edited.Email.empty() && !CUserInfoSet::IsValidEmail(edited.Email.c_str())) {
            CGlobalUnits::ShowMessageBox("邮箱地址填写格式错误，请正确填写！", "提示信息", kMessageStyle, 0, 0, nullptr);
            // Leaves the dialog open with the typed text still in the controls, so the user can
            // correct the address.
            return;
        }
        // 3. Send the whole record.
        if (IUserServiceEngine* engine = g_UserServiceEngineHelper.GetInterface()) {
            // Any result but 0 is a failure: the record and the logged-in user keep their old
            // values, and the dialog still closes below.
            if (engine->UpdateUserInfo(&edited) != 0) {
                CGlobalUnits::ShowMessageBox("修改用户信息失败！", "提示信息", kMessageStyle, 0, 0, nullptr);
            } else {
                *m_pUserInfo = edited;
                tagHallUserData& user = g_GlobalUnits.m_UserData;
                user.wFaceID = static_cast<WORD>(DecimalValue(m_pUserInfo->ImageID));
                user.cbGender = static_cast<BYTE>(DecimalValue(m_pUserInfo->Sex));
                CopyCut(user.szAccount, m_pUserInfo->Account.c_str());
                CopyCut(user.szNickName, m_pUserInfo->NickName.c_str());
                CopyCut(user.szSignature, m_pUserInfo->Quotation.c_str());
                // Comes after the user block is filled, so a repaint it starts finds the new
                // values. Calling an empty std::function would throw, hence the test.
                if (m_fnUserInfoChanged) m_fnUserInfoChanged();
            }
        }
    }
    // 4. The face of the account, in every case.
    RememberFace();
    // 5.
    done(IDOK);
}

// Stores the face of the logged-in user, not m_wFaceID, so a face the platform did not accept is
// not remembered. A registry failure is passed over silently.
void CUserInfoSetDlg::RememberFace() {
    const char* account = g_GlobalUnits.m_UserData.szAccount;
    // The account names one key below OptionLogon: an empty one or one with a separator would
    // write into another key.
    if (account[0] == 0 || std::strchr(account, '\\') != nullptr) return;
    const std::string path = std::string(OPTION_LOGON_KEY) + "\\" + account;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), &key) != ERROR_SUCCESS) return;
    // Widened from WORD because REG_DWORD data is four bytes long, and the call below reads that
    // many from this address.
    const DWORD face = g_GlobalUnits.m_UserData.wFaceID;
    RegSetValueEx(key, "FaceID", REG_DWORD, reinterpret_cast<const BYTE*>(&face), sizeof(face));
    RegCloseKey(key);
}

void CUserInfoSetDlg::OnCancel() { done(IDCANCEL); }

// QDialog calls this for Escape and for closing the window. OnCancel must go on using done, since
// calling reject from there would recurse.
void CUserInfoSetDlg::reject() { OnCancel(); }

// OnOK likewise ends in done and must not call accept.
void CUserInfoSetDlg::accept() { OnOK(); }

// Pages post their Return and Escape keys here as commands holding IDOK or IDCANCEL. Other command
// values are swallowed without effect.
bool CUserInfoSetDlg::event(QEvent* event) {
    if (event->type() == kCommandEventType) {
        const auto* command = static_cast<CHallMessageEvent*>(event);
        if (command->m_wParam == IDOK) OnOK();
        if (command->m_wParam == IDCANCEL) OnCancel();
        return true;
    }
    return QDialog::event(event);
}

void CUserInfoSetDlg::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        // The distance from the window's corner to the pointer, held for the whole drag. With the
        // window at (500, 300) and a press at (530, 320) it is (30, 20), so moving the pointer to
        // (600, 400) puts the window at (570, 380).
        m_DragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void CUserInfoSetDlg::mouseMoveEvent(QMouseEvent* event) {
    // A move event reports held buttons in buttons(); its button() is always NoButton.
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_DragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CUserInfoSetDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_bDragging = false;
    QDialog::mouseReleaseEvent(event);
}
