/*
 * Lets the user edit the proxy settings kept in the configuration file. The first show reads the
 * file into members and fills the controls; after that UpdateData moves values between the two in
 * either direction. OK checks the input and passes both the fields as loaded and the fields as
 * edited to the writer, closing the dialog only when that succeeds. The strings in the members are
 * GBK, while the controls hold Unicode.
 */
#include "hall/login/AppSetDlg.h"

#include "common/LogFile.h"
#include "hall/program/GlobalUnits.h"
#include "hall/program/HallResources.h"
#include "kits/corekit/GbkText.h"
#include "kits/skinkit/DialogUnits.h"
#include "kits/skinkit/SkinTypes.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <cerrno>
#include <cstdlib>

namespace {

std::string ToGbk(const QString& text) {
    const QByteArray bytes = QStringToGbk(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A whole number as the dialog's data exchange takes it: optional blanks around decimal digits
// that fit 32 bits.
bool ParseWholeNumber(const std::string& text, DWORD* value) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::size_t last = text.find_last_not_of(" \t");
    const std::string digits = text.substr(first, last - first + 1);
    // Runs after trimming, so " 80 " passes as "80", while "8 0", "-1" and "+5" are refused. On
    // any failure *value stays untouched.
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull reports overflow through errno and does not clear it on success, so an old error
    // would otherwise reject a good number. 4294967295 is the largest value accepted.
    errno = 0;
    const unsigned long long number = std::strtoull(digits.c_str(), nullptr, 10);
    if (errno != 0 || number > 0xFFFFFFFFull) return false;
    *value = static_cast<DWORD>(number);
    return true;
}

}  // namespace

CAppSetDlg::CAppSetDlg(QWidget* parent) : CAppSetDlg(GetAppConfigPath(), parent) {}

// Builds the window but reads no settings yet; that waits for the first show.
CAppSetDlg::CAppSetDlg(const std::string& configPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_strConfigPath(configPath) {
    BuildControls();
    // Initialisation.
    setWindowTitle(QString::fromUtf16(u"代理服务器设置"));
    setWindowIcon(LoadHallIcon(128));
    // Needs the final size, so it has to follow BuildControls. Half the dialog's size is taken off
    // the centre of the free screen area.
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

// Positions are given in dialog units and converted through the font, so the layout scales with
// it. The controls are children of the dialog, which deletes them.
void CAppSetDlg::BuildControls() {
    const CDialogUnits units(QStringLiteral("MS Shell Dlg"), 8);
    setFont(units.GetFont());
    setFixedSize(units.MapDialogRect(0, 0, 253, 203).size());
    auto label = [&](const char16_t* text, int x, int y, int w, int h) {
        auto* l = new QLabel(QString::fromUtf16(text), this);
        l->setGeometry(units.MapDialogRect(x, y, w, h));
    };
    m_pUseProxy = new QCheckBox(QString::fromUtf16(u"启用代理服务器"), this);
    m_pUseProxy->setGeometry(units.MapDialogRect(54, 36, 72, 10));
    label(u"服务器主机", 55, 62, 44, 8);
    m_pHost = new QLineEdit(this);
    m_pHost->setGeometry(units.MapDialogRect(100, 60, 87, 12));
    label(u"服务器端口", 55, 83, 44, 8);
    m_pPort = new QLineEdit(this);
    m_pPort->setGeometry(units.MapDialogRect(100, 81, 40, 12));
    label(u"不使用代理服务器请填写0", 141, 83, 93, 8);
    m_pCheckUser = new QCheckBox(QString::fromUtf16(u"启用身份验证"), this);
    m_pCheckUser->setGeometry(units.MapDialogRect(54, 110, 79, 10));
    label(u"用  户  名", 57, 130, 36, 8);
    m_pUser = new QLineEdit(this);
    m_pUser->setGeometry(units.MapDialogRect(100, 128, 88, 12));
    label(u"密       码", 58, 152, 34, 8);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setGeometry(units.MapDialogRect(100, 150, 88, 12));
    auto* ok = new QPushButton(QString::fromUtf16(u"确   定"), this);
    ok->setGeometry(units.MapDialogRect(67, 180, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf16(u"取   消"), this);
    cancel->setGeometry(units.MapDialogRect(139, 180, 50, 14));
    // Push buttons in a QDialog are auto-default, so a focused Cancel would otherwise take over
    // the Enter key from OK.
    cancel->setAutoDefault(false);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // The clicked signal comes from the user alone. setChecked in UpdateData(false) does not emit
    // it, so loading does not run these handlers.
    connect(m_pUseProxy, &QCheckBox::clicked, this, [this] { OnCheckUseProxy(); });
    connect(m_pCheckUser, &QCheckBox::clicked, this, [this] { OnCheckUser(); });
}

void CAppSetDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore. The flag keeps a later
    // show from overwriting what was typed.
    if (!event->spontaneous() && !m_bLoaded) OnLoad();
}

void CAppSetDlg::OnLoad() {
    m_bLoaded = true;
    // Kept unchanged as the state of the file at loading, for the comparison when the changes are
    // written.
    m_Loaded = ReadProxyFields(m_strConfigPath);
    m_bUseProxy = m_Loaded.useProxy ? TRUE : FALSE;
    m_strHost = m_Loaded.host;
    m_dwPort = m_Loaded.port;
    m_bCheckUser = m_Loaded.checkUser ? TRUE : FALSE;
    m_strUserName = m_Loaded.user;
    m_strPassword = m_Loaded.password;
    // With the proxy off, the authentication box is disabled too. With the proxy on but
    // authentication off, just the name and password are.
    if (!m_bUseProxy) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_pHost, m_pPort, m_pUser, m_pPassword, m_pCheckUser}) w->setEnabled(false);
    } else if (!m_bCheckUser) {
        m_pUser->setEnabled(false);
        m_pPassword->setEnabled(false);
    }
    UpdateData(false);
}

// False copies members to controls, true copies controls to members. A port that is no whole
// number stops the copy halfway: the host is already taken, while the port, name, password and
// both flags keep their former values.
bool CAppSetDlg::UpdateData(bool bSaveAndValidate) {
    if (!bSaveAndValidate) {
        m_pHost->setText(GbkToQString(m_strHost));
        m_pPort->setText(QString::number(m_dwPort));
        m_pUser->setText(GbkToQString(m_strUserName));
        m_pPassword->setText(GbkToQString(m_strPassword));
        m_pUseProxy->setChecked(m_bUseProxy != FALSE);
        m_pCheckUser->setChecked(m_bCheckUser != FALSE);
        return true;
    }
    m_strHost = ToGbk(m_pHost->text());
    DWORD port = 0;
    if (!ParseWholeNumber(ToGbk(m_pPort->text()), &port)) {
        ShowIntegerMessage();
        m_pPort->setFocus();
        m_pPort->selectAll();
        return false;
    }
    m_dwPort = port;
    m_strUserName = ToGbk(m_pUser->text());
    m_strPassword = ToGbk(m_pPassword->text());
    m_bUseProxy = m_pUseProxy->isChecked() ? TRUE : FALSE;
    m_bCheckUser = m_pCheckUser->isChecked() ? TRUE : FALSE;
    return true;
}

void CAppSetDlg::ShowIntegerMessage() { CGlobalUnits::ShowSystemMessage("请输入一个整数。"); }

void CAppSetDlg::OnCheckUseProxy() {
    UpdateData(true);
    // Reads the box itself, because UpdateData may have stopped at the port before it reached
    // m_bUseProxy.
    const bool on = m_pUseProxy->isChecked();
    m_pHost->setEnabled(on);
    m_pPort->setEnabled(on);
    m_pCheckUser->setEnabled(on);
    if (!on) {
        m_pUser->setEnabled(false);
        m_pPassword->setEnabled(false);
    } else if (m_pCheckUser->isChecked()) {
        m_pUser->setEnabled(true);
        m_pPassword->setEnabled(true);
    }
}

// Can be clicked only while the proxy is on, since the box is disabled otherwise.
void CAppSetDlg::OnCheckUser() {
    UpdateData(true);
    const bool on = m_pCheckUser->isChecked();
    m_pUser->setEnabled(on);
    m_pPassword->setEnabled(on);
}

// Leaves the dialog open on every failure, with the typed values still in the controls.
void CAppSetDlg::OnOK() {
    if (!UpdateData(true)) return;
    // A proxy that is switched on needs somewhere to go: every reader would quietly go direct.
    if (m_bUseProxy) {
        QLineEdit* missing = nullptr;
        // A host made of blanks counts as missing. It is checked before the port, so with both
        // missing the focus goes to the host. With the proxy off neither is checked, and port 0 is
        // accepted.
        if (GbkToQString(m_strHost).trimmed().isEmpty())
            missing = m_pHost;
        else if (m_dwPort == 0 || m_dwPort > 65535)
            missing = m_pPort;
        if (missing != nullptr) {
            CGlobalUnits::ShowMessageBox("启用代理服务器时，请填写服务器主机和端口（1-65535）！", "提示信息", MB_ICONINFORMATION, 1, 5,
                                         this);
            missing->setFocus();
            missing->selectAll();
            return;
        }
    }
    ProxyFields edited;
    edited.useProxy = m_bUseProxy != FALSE;
    edited.host = m_strHost;
    edited.port = m_dwPort;
    edited.checkUser = m_bCheckUser != FALSE;
    edited.user = m_strUserName;
    edited.password = m_strPassword;
    if (!WriteProxyChanges(m_strConfigPath, m_Loaded, edited)) {
        // The settings were not (all) stored: say so and keep what was typed.
        g_LogFile.Log("[VelkClient]代理服务器设置无法写入%s", m_strConfigPath.c_str());
        CGlobalUnits::ShowMessageBox("代理服务器设置保存失败，请检查配置文件AppConfig.ini能否写入！", "提示信息", MB_ICONINFORMATION, 1, 5,
                                     this);
        return;
    }
    done(QDialog::Accepted);
}

void CAppSetDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Loaded at the first paint and then shared by later dialogs, as a static local is initialised
    // once.
    static const QImage background = LoadHallBitmap(343);
    if (!background.isNull())
        p.drawImage(rect(), background);
    else
        p.fillRect(rect(), palette().window());
}

void CAppSetDlg::mousePressEvent(QMouseEvent* event) {
    // The window has no title bar, so pressing its background drags it. The native window handle
    // is null until the window has been created.
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr) windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}
