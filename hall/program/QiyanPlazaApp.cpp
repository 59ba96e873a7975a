#include "hall/program/QiyanPlazaApp.h"

#include "hall/program/Globals.h"
#include "hall/program/HallProfile.h"
#include "hall/program/HallResources.h"
#include "hall/program/SettingsCheck.h"
#include "hall/frame/QiyanFrame.h"
#include "kits/skinkit/SkinAttribute.h"
#include "platform/Module.h"
#include "platform/NamedMutex.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
constexpr int kInstanceWaitMs = 2000;
constexpr char kComeForward[] = "show";
}  // namespace

CQiyanPlazaApp::CQiyanPlazaApp() = default;

CQiyanPlazaApp::~CQiyanPlazaApp() = default;

std::string CQiyanPlazaApp::InstanceServerPath() {
    const std::string folder = GetUserRuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + HALL_INSTANCE_NAME;
}

bool CQiyanPlazaApp::SignalRunningInstance() {
    const std::string path = InstanceServerPath();
    if (path.empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(kInstanceWaitMs)) return false;
    socket.write(kComeForward);
    socket.waitForBytesWritten(kInstanceWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool CQiyanPlazaApp::ListenForSecondStarts() {
    const std::string path = InstanceServerPath();
    if (path.empty()) return false;
    m_pInstanceServer = std::make_unique<QLocalServer>();
    m_pInstanceServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the start-up lock gets here, and no hall answered: a socket file left
    // there belongs to a hall that died.
    QLocalServer::removeServer(QString::fromStdString(path));
    if (!m_pInstanceServer->listen(QString::fromStdString(path))) {
        g_LogFile.Log("[VelkClient]无法监听实例地址：%s", m_pInstanceServer->errorString().toLocal8Bit().constData());
        return false;
    }
    QObject::connect(m_pInstanceServer.get(), &QLocalServer::newConnection, m_pInstanceServer.get(), [this] {
        while (QLocalSocket* socket = m_pInstanceServer->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().contains(kComeForward) && m_pMainWnd != nullptr) m_pMainWnd->BringToFront();
            });
        }
    });
    return true;
}

bool CQiyanPlazaApp::InitInstance() { return InitInstance(GetProgramPath(), GetUserProfileFolder()); }

bool CQiyanPlazaApp::InitInstance(const std::string& programPath, const std::string& profileFolder) {
    // 1. Normal priorities are the default here.
    // 2. The start-up lock, held only while this function runs.
    NamedMutex startupLock(HALL_INSTANCE_NAME);
    const bool lockFailed = !startupLock.Owned();
    // 3. A running hall comes forward and this start ends.
    if (SignalRunningInstance()) return false;
    // 4. Another start is under way at this moment.
    if (lockFailed) return false;
    // 5. No OLE, rich-edit or common-control set-up is needed with the widget toolkit.
    InitHallResources();
    // The settings are checked before anything reads them; the user hears of it once the skin is
    // there.
    CSettingsCheck settingsCheck;
    settingsCheck.Run(programPath, profileFolder);
    // 6. The profile root HKEY_CURRENT_USER\Software\Morlan\VelkClient (HallProfile).
    // 7. The skin attributes.
    CSkinAttribute::LoadSkinAttribute(static_cast<IUnknownEx*>(m_SkinRecordFile.QueryInterface(IID_IUnknownEx, VER_IUnknownEx)));
    // 8. The options.
    g_GlobalOption.LoadOptions();
    // 9. Paths, Facekit and the skin pack.
    if (!g_GlobalUnits.InitGlobalResource(programPath, profileFolder)) {
        CGlobalUnits::ShowMessageBox("栖岩大厅初始化失败，程序即将退出！", "提示信息", 16, 1, 5, nullptr);
        return false;
    }
    QApplication::setWindowIcon(LoadHallIcon(128));
    settingsCheck.TellUser(nullptr);
    // 10.-12. The main frame, hidden until a login completes; it shows the login dialog.
    m_pMainWnd = std::make_unique<CQiyanFrame>();
    m_pMainWnd->OnCreate();
    ListenForSecondStarts();
    return true;
}

int CQiyanPlazaApp::ExitInstance() {
    g_GlobalAttemper.HideStatus(nullptr);
    m_pInstanceServer.reset();
    m_pMainWnd.reset();
    return 0;
}
