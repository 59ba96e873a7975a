/*
 * Runs the login window: it collects an account and a password, hands over to the plaza view and
 * remembers the login in the registry. Create builds the controls and fills them from the stored
 * accounts, and the window's signals then lead to the handlers. OnOK lets ValidateInput fill
 * m_szAccount and m_szPassword, hides the window and calls StartLogon; SendLogonRequest works from
 * those members, and SaveLogonInfo stores them and destroys the window. A remembered password
 * appears only as a mask, so m_bPasswordEdited tells whether the box's text counts. Members and
 * registry hold GBK text, the controls QString.
 */
#include "hall/login/DlgLoginRedo.h"

#include "common/AppConfig.h"
#include "hall/login/AppSetDlg.h"
#include "hall/login/DlgClearAccount.h"
#include "hall/program/Globals.h"
#include "hall/program/HallProfile.h"
#include "hall/program/HallResources.h"
#include "hall/plaza/PlazaViewItem.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/plaza/ViewItem.h"
#include "kits/corekit/GbkText.h"
#include "kits/corekit/MD5Encrypt.h"
#include "kits/corekit/XOREncrypt.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/DialogUnits.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinDpi.h"
#include "kits/skinkit/SkinHyperLink.h"
#include "kits/skinkit/SkinWndObject.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <cstring>

namespace {

// Ends of a text without the blanks Windows trims (space, tab, line breaks).
std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    // Text made only of blanks gives an empty result, which ValidateInput refuses as an account.
    // For "  tom \r\n" first is 2 and last is 4, so substr(2, 3) gives "tom".
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string ToGbk(const QString& text) {
    const QByteArray bytes = QStringToGbk(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

DWORD ReadFaceId(const std::string& key) {
    DWORD face = 1;
    if (key.empty() || !RegReadDword(HKEY_CURRENT_USER, key, "FaceID", &face)) face = 1;
    return face;
}

}  // namespace

// The dialog's window: paints the background bitmap, drags by any free spot, routes Enter,
// Escape and the showing to the dialog object.
class CDlgLoginRedo::LoginWindow : public QDialog {
public:
    explicit LoginWindow(CDlgLoginRedo* dialog) : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint), m_pDialog(dialog) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        static const QImage background = LoadHallBitmap(339);
        if (!background.isNull())
            p.drawImage(rect(), background);
        else
            p.fillRect(rect(), ColorFromRef(CSkinWndObject::m_SkinAttribute.crBackGround));
    }
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        // Spontaneous show events come from the window system, for instance when a minimized
        // window is restored; passing them on could start the automatic login again.
        if (!event->spontaneous()) m_pDialog->OnShowWindow(true);
    }
    void mousePressEvent(QMouseEvent* event) override {
        QDialog::mousePressEvent(event);
        if (event->button() == Qt::LeftButton && windowHandle() != nullptr) windowHandle()->startSystemMove();
    }
    // Neither override calls QDialog, so Enter or Escape can't close the window by itself; OnOK
    // and OnCancel decide whether it is hidden or destroyed.
    void accept() override { m_pDialog->OnOK(); }
    void reject() override { m_pDialog->OnCancel(); }

private:
    CDlgLoginRedo* m_pDialog;
};

CDlgLoginRedo::CDlgLoginRedo(IPlazaViewItem* plazaView) : m_pPlazaViewItem(plazaView) {}

CDlgLoginRedo::~CDlgLoginRedo() {
    m_LoginThread.TerminateThread(0);
    // The window calls back into this object: it goes now, not later.
    QDialog* window = m_pWindow.data();
    // DestroyWindow clears m_pWindow and only schedules the deletion, hence the copy taken above.
    // Qt drops the pending deferred deletion when the window is deleted at once.
    DestroyWindow();
    delete window;
}

bool CDlgLoginRedo::Create() {
    if (m_pWindow != nullptr) return false;
    m_pWindow = new LoginWindow(this);
    BuildControls();
    OnInitDialog();
    return true;
}

void CDlgLoginRedo::DestroyWindow() {
    if (m_pWindow == nullptr) return;
    QDialog* window = m_pWindow.data();
    // The pointers are cleared before the window is hidden, so handlers that test them find null
    // and return. The widgets are children of the window and die with it.
    m_pWindow = nullptr;
    m_AccountCombo = nullptr;
    m_PasswordEdit = nullptr;
    m_btRemember = m_btAutoLogin = nullptr;
    m_btLogon = m_btSetting = m_btClear = nullptr;
    m_btClose = nullptr;
    m_RegisterLink = m_FindPasswordLink = nullptr;
    m_FaceStatic = m_FamilyLabel = nullptr;
    window->hide();
    // Deferred because the call can come from a click on one of the window's own buttons, as with
    // OnCancel and the close button; deleting here would destroy the sender during its signal.
    window->deleteLater();
}

void CDlgLoginRedo::BuildControls() {
    QDialog* w = m_pWindow.data();
    const CDialogUnits units(QStringLiteral("MS Shell Dlg"), 8);
    w->setFont(units.GetFont());
    w->setFixedSize(units.MapDialogRect(0, 0, 253, 172).size());

    m_AccountCombo = new QComboBox(w);
    m_AccountCombo->setEditable(true);
    m_AccountCombo->setInsertPolicy(QComboBox::NoInsert);
    m_AccountCombo->setGeometry(units.MapDialogRect(63, 87, 121, 12));
    m_AccountCombo->setMaxVisibleItems(6);

    m_PasswordEdit = new QLineEdit(w);
    m_PasswordEdit->setEchoMode(QLineEdit::Password);
    m_PasswordEdit->setGeometry(units.MapDialogRect(63, 111, 121, 12));

    m_btRemember = new QCheckBox(QString::fromUtf16(u"记住密码"), w);
    m_btRemember->setGeometry(units.MapDialogRect(61, 131, 48, 10));
    m_btAutoLogin = new QCheckBox(QString::fromUtf16(u"自动登录"), w);
    m_btAutoLogin->setGeometry(units.MapDialogRect(143, 131, 48, 10));

    m_btLogon = new QPushButton(QString::fromUtf16(u"登录"), w);
    m_btLogon->setGeometry(units.MapDialogRect(196, 154, 50, 14));
    m_btLogon->setDefault(true);
    m_btSetting = new QPushButton(QString::fromUtf16(u"设置"), w);
    m_btSetting->setGeometry(units.MapDialogRect(134, 154, 50, 14));
    // In a QDialog a focused push button with autoDefault takes Enter; turning it off leaves Enter
    // to the login button.
    m_btSetting->setAutoDefault(false);
    m_btClear = new QPushButton(QString::fromUtf16(u"清空账户"), w);
    m_btClear->setGeometry(units.MapDialogRect(9, 154, 50, 14));
    m_btClear->setAutoDefault(false);

    m_RegisterLink = new CSkinHyperLink(w);
    m_RegisterLink->setText(QString::fromUtf16(u"申请账号"));
    m_RegisterLink->setGeometry(units.MapDialogRect(200, 89, 35, 8));
    m_FindPasswordLink = new CSkinHyperLink(w);
    m_FindPasswordLink->setText(QString::fromUtf16(u"找回密码"));
    m_FindPasswordLink->setGeometry(units.MapDialogRect(200, 113, 35, 8));

    m_FaceStatic = new QLabel(w);
    m_FaceStatic->setGeometry(units.MapDialogRect(17, 87, 32, 32));
    m_btClose = new CSkinButton(w);
    m_btClose->setGeometry(units.MapDialogRect(225, 0, 27, 16));
    m_btClose->setAutoDefault(false);
    m_btClose->setFocusPolicy(Qt::NoFocus);
    m_FamilyLabel = new QLabel(QString::fromUtf16(u"澄  峰"), w);
    m_FamilyLabel->setGeometry(units.MapDialogRect(19, 123, 29, 8));
    m_FamilyLabel->setStyleSheet(QStringLiteral("color: rgb(39, 134, 228); background: transparent;"));

    QObject::connect(m_btLogon, &QPushButton::clicked, w, [this] { OnOK(); });
    QObject::connect(m_btClose, &QPushButton::clicked, w, [this] { OnCancel(); });
    QObject::connect(m_btSetting, &QPushButton::clicked, w, [this] { OnSetting(); });
    QObject::connect(m_btClear, &QPushButton::clicked, w, [this] { OnClearAccount(); });
    // clicked, activated and textEdited are not emitted by setChecked, setCurrentIndex or
    // setEditText, so the code can set these controls without re-entering the handlers.
    // textChanged is different: it also fires when the code changes the password box.
    QObject::connect(m_btRemember, &QCheckBox::clicked, w, [this] { OnCheckRemember(); });
    QObject::connect(m_btAutoLogin, &QCheckBox::clicked, w, [this] { OnCheckAutoLogin(); });
    QObject::connect(m_PasswordEdit, &QLineEdit::textChanged, w, [this] { OnChangePassword(); });
    QObject::connect(m_AccountCombo, &QComboBox::activated, w, [this] { OnSelchangeAccount(); });
    QObject::connect(m_AccountCombo->lineEdit(), &QLineEdit::textEdited, w, [this] { OnEditchangeAccount(); });
}

bool CDlgLoginRedo::OnInitDialog() {
    QDialog* w = m_pWindow.data();
    // 1. Caption and icon.
    w->setWindowTitle(QString::fromUtf16(u"登录栖岩大厅"));
    w->setWindowIcon(LoadHallIcon(128));
    // 2. The configuration file.
    m_strConfigFile = GetAppConfigPath();
    // 3. The two links.
    for (CSkinHyperLink* link : {m_RegisterLink, m_FindPasswordLink}) {
        const char* key = link == m_RegisterLink ? KEY_REGISTER_USER : KEY_REGISTER_USER_PASSWORD;
        link->SetHyperLinkUrl(ReadIniString(m_strConfigFile, SECTION_REGISTER, key, "").c_str());
        // On the dialog's own background, not in a white box over its picture.
        link->SetBackGroundColor(CLR_NONE);
        link->SetNormalTextColor(RGB(39, 134, 228));
        link->SetHoverTextColor(RGB(205, 0, 0));
        link->SetVisitedTextColor(RGB(153, 0, 0));
        link->raise();
    }
    // 4. The password's length.
    m_PasswordEdit->setMaxLength(41);
    // 5. The logon mode.
    m_nLogonMode = static_cast<int>(HallGetProfileInt(OPTION_LOGON_SECTION, "LogonMode", 0));
    if (m_nLogonMode != 0 && m_nLogonMode != 1) m_nLogonMode = 0;
    m_AccountCombo->setVisible(m_nLogonMode == 0);
    // 6. The check boxes' flags from the options.
    if (g_GlobalOption.m_nAcountsRule == 3) m_bRememberPassword = 1;
    // Automatic login needs a stored password, so it switches remembering on as well;
    // OnCheckRemember and OnCheckAutoLogin keep that rule afterwards.
    if (g_GlobalOption.m_bAutoLogin != 0) m_bRememberPassword = m_bAutoLoginChecked = 1;
    // 7. The remembered accounts.
    LoadAccounts();
    // 8. The focus.
    if (!m_AccountCombo->currentText().isEmpty()) {
        // A filled account box means LoadAccounts found a last login, so only the password may
        // need typing; the selected mask is then replaced as a whole.
        m_PasswordEdit->setFocus();
        m_PasswordEdit->selectAll();
    } else {
        m_AccountCombo->setFocus();
        m_AccountCombo->lineEdit()->selectAll();
    }
    // 9. The boxes.
    m_btAutoLogin->setChecked(m_bAutoLoginChecked != 0);
    m_btRemember->setChecked(m_bRememberPassword != 0);
    // 10. The face.
    m_FaceStatic->setAlignment(Qt::AlignCenter);
    UpdateFace();
    // 11. The close button's face from the skin pack.
    if (CResData* pack = CSkinWndObject::GetResData(); pack != nullptr && pack->IsLoaded()) {
        unsigned long size = 0;
        const std::string name = skin::DpiImageName("Frame\\btLogonClose.bmp", skin::ScreenDpiX(w));
        if (unsigned char* bytes = pack->ReadData(name, size); bytes != nullptr)
            m_btClose->SetButtonImage(bytes, static_cast<long>(size), false);
    }
    // Centres the window in the available area: with 1920 by 1040 starting at 0, 0 and a window of
    // 400 by 300, the centres are (959, 519) and (199, 149), so it moves to (760, 370).
    if (QScreen* screen = QGuiApplication::primaryScreen()) w->move(screen->availableGeometry().center() - w->rect().center());
    return true;
}

std::string CDlgLoginRedo::AccountKey(const char* account) const {
    // The account names one subkey: a backslash in it (outside a double-byte character) would
    // reach another key, even OptionLogon itself, so such an account has no key of its own.
    if (account == nullptr || account[0] == 0) return {};
    // A lead byte from 0x81 to 0xFE takes its successor with it, because the second byte of a GBK
    // character may itself be 0x5C, the backslash. So 0x81 0x5C passes as one character, while
    // "a\b" gives no key. The test of p[1] keeps a lone lead byte at the end from skipping the
    // terminator.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(account); *p != 0; ++p) {
        if (*p >= 0x81 && *p <= 0xFE && p[1] != 0)
            ++p;
        else if (*p == '\\')
            return {};
    }
    return HallProfileSection(OPTION_LOGON_SECTION) + "\\" + account;
}

void CDlgLoginRedo::AddAccountSorted(const QString& account) {
    int index = 0;
    // Stops at the first entry that sorts after the account, ignoring case: with "Anna" and "tom"
    // in the list, "Ben" goes in at index 1.
    while (index < m_AccountCombo->count() && QString::compare(m_AccountCombo->itemText(index), account, Qt::CaseInsensitive) <= 0)
        ++index;
    m_AccountCombo->insertItem(index, account);
}

int CDlgLoginRedo::FindExactString(QComboBox* combo, const char* text) {
    if (combo == nullptr || text == nullptr) return -1;
    const QString wanted = GbkToQString(text);
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        // A matching start plus equal length means equality without regard to case: "Tom" finds
        // "tom" but not "Tommy". LoadAccounts relies on the -1 to keep duplicates out.
        if (item.startsWith(wanted, Qt::CaseInsensitive) && item.size() == wanted.size()) return i;
    }
    return -1;
}

void CDlgLoginRedo::SetPasswordDisplay() {
    m_PasswordEdit->setText(m_szPassword[0] != 0 ? QString::fromLatin1(REMEMBERED_PASSWORD_MASK) : QString());
    // setText can emit textChanged and so run OnChangePassword. The flag must be cleared
    // afterwards, because with it set ValidateInput would copy the mask as the password.
    m_bPasswordEdited = 0;
}

void CDlgLoginRedo::LoadAccounts() {
    const std::string section = HallProfileSection(OPTION_LOGON_SECTION);
    // 1. One entry per remembered account; a name that does not fit 32 bytes ends the list.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, section.c_str(), &key) == ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            char name[32] = {};
            DWORD nameSize = sizeof(name);
            if (RegEnumKeyEx(key, index, name, &nameSize) != ERROR_SUCCESS) break;
            if (name[0] == 0) continue;
            HKEY sub = nullptr;
            if (RegOpenKeyEx(key, name, &sub) != ERROR_SUCCESS) continue;
            char account[256] = {};
            DWORD type = 0;
            // One byte is held back so the zeroed buffer keeps a terminator even for a value
            // stored without one.
            DWORD size = sizeof(account) - 1;
            const bool ok = RegQueryValueEx(sub, "UserAccount", &type, reinterpret_cast<BYTE*>(account), &size) == ERROR_SUCCESS &&
                            type == REG_SZ;
            RegCloseKey(sub);
            if (ok && account[0] != 0 && FindExactString(m_AccountCombo, account) < 0) {
                AddAccountSorted(GbkToQString(account));
                // This array follows registry order, not the sorted order of the box;
                // OnEditchangeAccount searches it by text, so the indexes need not match.
                m_AccountArray.emplace_back(account);
            }
        }
        RegCloseKey(key);
    }
    // 2. The last account.
    const std::string last = HallGetProfileString(OPTION_LOGON_SECTION, "LastUserID", "");
    if (last.empty()) {
        // No last login: the list holds the accounts, the box stays empty (the combo box would
        // otherwise show its first entry).
        m_AccountCombo->setCurrentIndex(-1);
        m_AccountCombo->setEditText(QString());
        return;
    }
    // The last account may be missing from the list, and its name is then only shown as text.
    // Neither call emits activated, so password and face are loaded below and not by
    // OnSelchangeAccount.
    const int index = FindExactString(m_AccountCombo, last.c_str());
    if (index >= 0)
        m_AccountCombo->setCurrentIndex(index);
    else
        m_AccountCombo->setEditText(GbkToQString(last));
    CopyCut(m_szAccount, last.c_str());
    // Rule 3 stands for a remembered password, as set in SaveLogonInfo. This copy lies beside
    // LastUserID, while LoadAccountInfo reads the one in the account's own key.
    if (g_GlobalOption.m_nAcountsRule == 3) {
        const std::string stored = HallGetProfileString(OPTION_LOGON_SECTION, "UserPassword", "");
        CXOREncrypt::CrevasseData(stored.c_str(), m_szPassword, 42);
        SetPasswordDisplay();
    }
    m_dwFaceID = ReadFaceId(AccountKey(last.c_str()));
}

void CDlgLoginRedo::LoadAccountInfo(const char* account) {
    if (account != nullptr && account[0] != 0 && m_bRememberPassword != 0) {
        std::string stored;
        const std::string key = AccountKey(account);
        if (!key.empty() && RegReadString(HKEY_CURRENT_USER, key, "UserPassword", &stored) && stored.size() < 256) {
            CXOREncrypt::CrevasseData(stored.c_str(), m_szPassword, 42);
            if (m_PasswordEdit != nullptr) SetPasswordDisplay();
            m_bPasswordEdited = 0;
            m_dwFaceID = ReadFaceId(AccountKey(account));
            UpdateFace();
            return;
        }
    }
    // With no remembered password to load, the previous one is dropped, so it can't be sent for
    // the newly chosen account. The flag is reset after clear, which may emit textChanged.
    m_szPassword[0] = 0;
    if (m_PasswordEdit != nullptr) m_PasswordEdit->clear();
    m_bPasswordEdited = 0;
}

void CDlgLoginRedo::OnSelchangeAccount() {
    if (m_AccountCombo == nullptr) return;
    const int index = m_AccountCombo->currentIndex();
    // An index of -1 gives an empty account, which clears the password. The temporary GBK string
    // lives until the call returns, so its pointer stays valid inside.
    LoadAccountInfo(index >= 0 ? ToGbk(m_AccountCombo->itemText(index)).c_str() : "");
}

void CDlgLoginRedo::OnEditchangeAccount() {
    if (m_AccountCombo == nullptr) return;
    const std::string text = ToGbk(m_AccountCombo->currentText());
    for (const std::string& account : m_AccountArray) {
        // The bytes are compared exactly, so letter case counts here, unlike in FindExactString. A
        // known account gets its own face while it is typed; other text gets face 0 and an empty
        // password box.
        if (account == text) {
            m_dwFaceID = ReadFaceId(AccountKey(account.c_str()));
            UpdateFace();
            return;
        }
    }
    m_dwFaceID = 0;
    m_PasswordEdit->clear();
    UpdateFace();
}

bool CDlgLoginRedo::SaveLogonInfo() {
    // 1. The last account.
    HallWriteProfileString(OPTION_LOGON_SECTION, "LastUserID", m_szAccount);
    // 2. The password, scrambled, while it is to be remembered.
    char stored[CXOREncrypt::kStoredBufferSize] = {};
    // Stays false when remembering is off or the scrambling fails; in both cases the account's own
    // key receives an empty password below.
    const bool scrambled = m_bRememberPassword != 0 && CXOREncrypt::EncryptData(m_szPassword, stored, sizeof(stored));
    if (m_bRememberPassword != 0) {
        g_GlobalOption.m_nAcountsRule = 3;
        if (scrambled) HallWriteProfileString(OPTION_LOGON_SECTION, "UserPassword", stored);
    } else {
        // Rule 2 keeps LoadAccounts from restoring a password when the window is created again.
        g_GlobalOption.m_nAcountsRule = 2;
    }
    // 3. The options.
    g_GlobalOption.m_bAutoLogin = m_bAutoLoginChecked;
    g_GlobalOption.SaveOptions();
    // 4. The account's own key.
    const std::string accountKey = AccountKey(g_GlobalUnits.m_UserData.szAccount);
    if (!accountKey.empty()) {
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, accountKey.c_str(), &key) == ERROR_SUCCESS) {
            // The subkey is named after the account in m_UserData, while this value holds the
            // account used for the login, which LoadAccounts lists. The size includes the
            // terminator, as REG_SZ data requires.
            RegSetValueEx(key, "UserAccount", REG_SZ, reinterpret_cast<const BYTE*>(m_szAccount),
                          static_cast<DWORD>(std::strlen(m_szAccount) + 1));
            // Writing the empty string replaces a password stored at an earlier login.
            const char* password = scrambled ? stored : "";
            RegSetValueEx(key, "UserPassword", REG_SZ, reinterpret_cast<const BYTE*>(password),
                          static_cast<DWORD>(std::strlen(password) + 1));
            const DWORD face = g_GlobalUnits.m_UserData.wFaceID;
            RegSetValueEx(key, "FaceID", REG_DWORD, reinterpret_cast<const BYTE*>(&face), sizeof(face));
            RegCloseKey(key);
        }
    }
    // A password the user did not want remembered is not kept for the next showing either:
    // after a logout an empty password box must not log in again.
    if (m_bRememberPassword == 0) {
        std::memset(m_szPassword, 0, sizeof(m_szPassword));
        m_bPasswordEdited = 0;
    }
    // 5. The window goes until the next logout.
    DestroyWindow();
    return true;
}

void CDlgLoginRedo::ForgetLastLogin(const std::string& account) {
    // The last login and its remembered password belong to the account that is forgotten
    // (accounts differing only in letter case are one entry): otherwise the next start would
    // bring both back.
    const std::string last = HallGetProfileString(OPTION_LOGON_SECTION, "LastUserID", "");
    if (last.empty() || QString::compare(GbkToQString(last.c_str()), GbkToQString(account.c_str()), Qt::CaseInsensitive) != 0) return;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, HallProfileSection(OPTION_LOGON_SECTION).c_str(), &key) != ERROR_SUCCESS) return;
    // Only these two values go; the accounts' subkeys and the login mode under the same key stay.
    RegDeleteValue(key, "LastUserID");
    RegDeleteValue(key, "UserPassword");
    RegCloseKey(key);
}

// The flag is filled whichever button ended the dialog, so it counts only together with IDOK.
int CDlgLoginRedo::RunClearAccountDialog(bool* clearSelected) {
    CDlgClearAccount dialog(m_pWindow.data());
    const int result = dialog.DoModal();
    *clearSelected = dialog.m_bClearSelected != 0;
    return result;
}

void CDlgLoginRedo::OnClearAccount() {
    if (m_AccountCombo == nullptr) return;
    // 1. Nothing to forget.
    if (m_AccountCombo->count() == 0) {
        CGlobalUnits::ShowMessageBox("还没记录账号信息，不用清除！", "提示信息", 64, 0, 4, nullptr);
        return;
    }
    // 2. Ask, then forget one account or all.
    bool clearSelected = true;
    if (RunClearAccountDialog(&clearSelected) == IDOK) {
        if (clearSelected) {
            // Read before the box is emptied, since the text names the account to forget.
            const std::string text = ToGbk(m_AccountCombo->currentText());
            m_AccountCombo->setEditText(QString());
            if (text.empty()) return;
            const int index = FindExactString(m_AccountCombo, text.c_str());
            if (index >= 0) {
                const std::string key = AccountKey(text.c_str());
                if (!key.empty()) RegDeleteTree(HKEY_CURRENT_USER, key.c_str());
                ForgetLastLogin(text);
                m_AccountCombo->removeItem(index);
            }
        } else {
            // Deleting the whole section takes the accounts' subkeys and the last-login values
            // with it, so ForgetLastLogin isn't needed here.
            RegDeleteTree(HKEY_CURRENT_USER, HallProfileSection(OPTION_LOGON_SECTION).c_str());
            m_AccountCombo->clear();
        }
    }
    // 3. The first account that is left.
    m_AccountCombo->setFocus();
    if (m_AccountCombo->count() == 0) {
        m_AccountCombo->setEditText(QString());
        LoadAccountInfo("");
    } else {
        // setCurrentIndex doesn't emit activated, so the account's remembered password and face
        // are loaded by a direct call.
        m_AccountCombo->setCurrentIndex(0);
        LoadAccountInfo(ToGbk(m_AccountCombo->itemText(0)).c_str());
    }
}

void CDlgLoginRedo::UpdateFace() {
    if (m_FaceStatic == nullptr) return;
    IFacekitRes* faces = g_GlobalUnits.GetFacekitRes();
    const QSize size = m_FaceStatic->size();
    if (faces == nullptr || size.isEmpty()) {
        m_FaceStatic->clear();
        return;
    }
    QImage face(FACE_WIDTH, FACE_HEIGHT, QImage::Format_RGB32);
    face.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read for scaling.
        QPainter p(&face);
        faces->DrawFace(&p, 0, 0, static_cast<WORD>(m_dwFaceID));
    }
    const QImage scaled = face.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The picture goes through the user's TempFace.jpg, as the profile dialog reads it too.
    const std::string folder = GetUserProfileFolder() + "/" + GetProgramBaseName(GetProgramPath());
    // The scaled picture is the fallback, shown when the folder, the saving or the reading back
    // fails.
    QImage shown = scaled;
    if (MakeFolders(folder)) {
        const QString file = QString::fromStdString(folder + "/TempFace.jpg");
        if (scaled.save(file, "JPG")) {
            QImage loaded(file);
            if (!loaded.isNull()) shown = loaded;
        }
    }
    m_FaceStatic->setPixmap(QPixmap::fromImage(shown));
    m_FaceStatic->show();
}

void CDlgLoginRedo::OnCheckRemember() {
    // Flips the member and sets the box from it, so both must agree beforehand, as OnInitDialog
    // arranges. Automatic login can't outlast remembering: with both at 1, this one drops to 0 and
    // OnCheckAutoLogin then drops the other, without calling back.
    m_bRememberPassword = m_bRememberPassword != 0 ? 0 : 1;
    if (m_btRemember != nullptr) m_btRemember->setChecked(m_bRememberPassword != 0);
    if (m_bRememberPassword == 0 && m_bAutoLoginChecked != 0) OnCheckAutoLogin();
}

void CDlgLoginRedo::OnCheckAutoLogin() {
    // The opposite case: from 0 and 0 this member becomes 1 and OnCheckRemember raises remembering
    // to 1. It calls back only when remembering has become 0, so the two don't loop.
    m_bAutoLoginChecked = m_bAutoLoginChecked != 0 ? 0 : 1;
    if (m_btAutoLogin != nullptr) m_btAutoLogin->setChecked(m_bAutoLoginChecked != 0);
    if (m_bAutoLoginChecked != 0 && m_bRememberPassword == 0) OnCheckRemember();
}

void CDlgLoginRedo::ShowError(const char* text, QWidget* focus) {
    if (m_pWindow != nullptr) {
        m_pWindow->show();
        m_pWindow->raise();
    }
    tagMesssageBox box;
    std::memset(&box, 0, sizeof(box));
    box.nOptionOne = 1;
    CopyCut(box.szText, text);
    CopyCut(box.szCaption, "提示信息");
    box.nStyle = 64;
    box.nOptionTwo = 3;
    CGlobalUnits::PresentMessageBox(box, m_pWindow.data());
    if (focus != nullptr) focus->setFocus();
}

bool CDlgLoginRedo::ValidateInput(bool showErrors) {
    if (m_pWindow == nullptr) return false;
    // 1. The account (or the user id).
    const std::string text = Trimmed(ToGbk(m_AccountCombo->currentText()));
    if (m_nLogonMode == 1) {
        // strtoul stops at the first character that is no digit: "12ab" gives 12, while "ab" or an
        // empty text gives 0 and is refused.
        m_nUserID = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
        if (m_nUserID == 0) {
            if (showErrors) ShowError("用户登录 ID 不能为空，请重新输入登录 ID ！", m_AccountCombo);
            return false;
        }
    } else {
        if (text.empty()) {
            if (showErrors) ShowError("用户登录帐号不能为空，请重新输入登录帐号！", m_AccountCombo);
            return false;
        }
        CopyCut(m_szAccount, text.c_str());
    }
    // 2. A typed password replaces the remembered one.
    if (m_bPasswordEdited != 0) {
        m_bPasswordEdited = 0;
        const std::string typed = ToGbk(m_PasswordEdit->text());
        // The limit of 42 is the one CrevasseData gets for the same buffer. The box's 41
        // characters can need more bytes than that, since a GBK character may take two.
        CopyCut(m_szPassword, 42, typed.c_str());
    }
    // 3. A password is needed.
    if (m_szPassword[0] == 0) {
        if (showErrors) ShowError("登录密码不能为空，请重新输入登录密码！", m_PasswordEdit);
        return false;
    }
    return true;
}

void CDlgLoginRedo::OnOK() {
    if (!ValidateInput(true)) return;
    // Hidden and not destroyed, so the controls keep their contents; after a login SaveLogonInfo
    // destroys the window.
    m_pWindow->hide();
    if (m_pPlazaViewItem != nullptr) m_pPlazaViewItem->StartLogon();
}

void CDlgLoginRedo::OnCancel() {
    DestroyWindow();
    // Closing the main window is the one way out of the hall.
    if (g_pMainFrame != nullptr) QMetaObject::invokeMethod(g_pMainFrame, "close", Qt::QueuedConnection);
}

void CDlgLoginRedo::RunProxySettingDialog() {
    CAppSetDlg dialog(nullptr);
    dialog.DoModal();
}

void CDlgLoginRedo::OnSetting() {
    RunProxySettingDialog();
    // The settings dialog runs its own event loop, so the window may be gone by the time it
    // returns.
    if (m_pWindow != nullptr) m_pWindow->update();
}

void CDlgLoginRedo::OnShowWindow(bool bShow) {
    if (!bShow) return;
    // A set g_bRelogin holds back the automatic login: OnCheckAutoLogin flips its member, and as
    // it is called only with the member set, the result is 0 and the box is cleared too. Otherwise
    // OnOK is queued with the window as context, so the call is dropped if the window is deleted
    // first.
    if (g_bRelogin != 0) {
        if (m_bAutoLoginChecked != 0) {
            g_bRelogin = 0;
            OnCheckAutoLogin();
        }
    } else if (m_bAutoLoginChecked != 0) {
        // Automatic login, once the window is up.
        QMetaObject::invokeMethod(m_pWindow.data(), [this] { OnOK(); }, Qt::QueuedConnection);
    }
}

int CDlgLoginRedo::StartLoginThread() {
    // An earlier thread is ended before the view is set for the next one. The cast gives null when
    // the view is not a CPlazaViewItem.
    m_LoginThread.TerminateThread(0);
    m_LoginThread.SetPlazaViewItem(dynamic_cast<CPlazaViewItem*>(m_pPlazaViewItem));
    m_LoginThread.StartThead();
    return 0;
}

int CDlgLoginRedo::SendLogonRequest() {
    // Room for the 32 hexadecimal digits of an MD5 digest and the terminator; Logon receives this
    // digest and not the password.
    char digest[33] = {};
    CMD5Encrypt::EncryptData(m_szPassword, digest);
    if (g_pLogonServiceRequest == nullptr) return 10055;
    const int result = g_pLogonServiceRequest->Logon(m_szAccount, digest);
    // A positive result switches automatic login off, so showing this same window again waits for
    // the user and doesn't queue OnOK.
    if (result > 0) m_bAutoLoginChecked = 0;
    return result;
}
