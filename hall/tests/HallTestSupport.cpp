/*
 * Gives the hall's tests one QApplication for the whole run, plus helpers that stand in for the
 * user, the windows and the outside world. The recorder takes the place of the message box and the
 * sink that of a window receiving hall messages; posted messages reach a sink only once events are
 * processed. The folder and profile helpers work on the real home folder and per-user registry of
 * the test run.
 */
#include "HallTestSupport.h"

#include "hall/program/GlobalUnits.h"
#include "hall/program/HallProfile.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so they must outlive SetUp.
        static int argc = 1;
        static char name[] = "hall_tests";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
        // Otherwise a test closing its last window would ask the application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

// Registered during static initialisation, before the tests run. gtest owns the object and deletes
// it.
[[maybe_unused]] testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

MessageRecorder::MessageRecorder(int answerWith) : answer(answerWith) {
    // The presenter holds this recorder's address, so the recorder must stay where it was made.
    // The answer is read at each message, so a test may change it in between.
    CGlobalUnits::SetMessagePresenter([this](const tagMesssageBox& box, QWidget*, bool plain) {
        shown.push_back({box.szText, box.szCaption, box.nStyle, box.nOptionOne, box.nOptionTwo, plain});
        return answer;
    });
}

MessageRecorder::~MessageRecorder() { CGlobalUnits::SetMessagePresenter(nullptr); }

bool MessageSink::event(QEvent* e) {
    if (auto* message = dynamic_cast<CHallMessageEvent*>(e)) {
        received.push_back({e->type(), message->m_wParam, message->m_lParam});
        return true;
    }
    return QObject::event(e);
}

void ClearHallProfile() { RegDeleteTree(HKEY_CURRENT_USER, HallProfileRoot().c_str()); }

std::string BinDir() { return GetEnvironmentVariable("VELK_BIN_DIR"); }

std::string HomeDir() { return GetUserProfileFolder(); }

std::string MakeTempFolder(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(HomeDir()) / "tmp" / name;
    // Emptied first, so files of an earlier run cannot affect a test.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string();
}

std::string ReadFileBytes(const std::string& path) {
    // A missing file gives an empty string, the same as an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void ProcessEvents(int ms) {
    // ms is an upper limit: the call returns sooner once no events are left.
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QCoreApplication::sendPostedEvents();
    // Objects passed to deleteLater outside a running event loop are not deleted by the calls
    // above. Coming last, this also covers those the handlers have just released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool PostStandInControl(int port, const std::string& pathAndQuery) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (!socket.waitForConnected(5000)) return false;
    const std::string request =
        "POST " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    socket.write(request.data(), static_cast<qint64>(request.size()));
    QByteArray answer;
    while (socket.waitForReadyRead(5000)) answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 200");
}
