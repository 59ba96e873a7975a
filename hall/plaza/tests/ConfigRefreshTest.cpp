// The configuration refresh at login against a small HTTP server on loopback: what is fetched,
// what replaces AppConfig.ini, and the user's proxy settings kept across the replacement.

#include "hall/tests/HallTestSupport.h"

#include "common/AppConfig.h"
#include "common/MD5Checksum.h"
#include "hall/plaza/ConfigRefresh.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Serves fixed bodies by path (404 for the rest) and records the paths asked for.
class FileServer : public QObject {
public:
    // Answers each connection once and closes it. The slots run in the test's own thread, so
    // requests are served only while the test handles events.
    FileServer() {
        // Port 0 lets the system pick a free port; Url reads back the one chosen.
        m_Server.listen(QHostAddress::LocalHost, 0);
        connect(&m_Server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_Server.nextPendingConnection()) {
                // One buffer per connection, shared with the slot so that it lives as long as the
                // connection to readyRead does.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // A request may arrive in pieces; nothing is answered until the blank line
                    // that ends its header is in.
                    if (!buffer->contains("\r\n\r\n")) return;
                    // "GET /ver.ini HTTP/1.1" split at spaces gives "/ver.ini" as piece 1.
                    const QByteArray path = buffer->split(' ').value(1);
                    // Recorded before the lookup, so paths answered with 404 count as requests
                    // too.
                    requests.push_back(path.toStdString());
                    auto found = bodies.find(path.toStdString());
                    const QByteArray body = found != bodies.end() ? QByteArray::fromStdString(found->second) : "missing";
                    const QByteArray status = found != bodies.end() ? "200 OK" : "404 Not Found";
                    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    // Qt closes only after the written bytes have gone out, so the answer is not
                    // cut.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Server.serverPort()) + path; }
    std::map<std::string, std::string> bodies;
    std::vector<std::string> requests;

private:
    QTcpServer m_Server;
};

class ConfigRefreshTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test's name in both folder names keeps one test's files apart from another's.
        m_Work = MakeTempFolder("refresh_work_" + name);
        m_User = MakeTempFolder("refresh_user_" + name);
        m_AppConfig = m_User + "/" + APPCONFIG_FILE_NAME;
    }
    // An empty path leaves its key out, which is how a test gets a list without that address. The
    // server must be listening already, since Url needs its port.
    void WriteServerList(const std::string& versionPath, const std::string& configPath) {
        std::string text = "[UpdateURL]\n";
        if (!versionPath.empty()) text += "configVer=" + m_Files.Url(versionPath) + "\n";
        if (!configPath.empty()) text += "appConfig=" + m_Files.Url(configPath) + "\n";
        WriteFileBytes(m_Work + "/" + SERVERLIST_FILE_NAME, text);
    }
    // Runs the refresh to its end.
    void Run() {
        bool done = false;
        int calls = 0;
        // The callback writes to locals by reference, so Run has to wait until it has been called.
        m_Refresh.Start(m_Work, m_User, [&] {
            done = true;
            ++calls;
        });
        ASSERT_TRUE(WaitFor([&] { return done; }));
        // Handles events a little longer so that a second call of the callback would show up in
        // the count.
        ProcessEvents(20);
        EXPECT_EQ(calls, 1);
    }
    FileServer m_Files;
    CConfigRefresh m_Refresh;
    std::string m_Work, m_User, m_AppConfig;
};

constexpr char kNewConfig[] = "[PLAZA]\nHOME=http://127.0.0.1/new\n[PROXY]\nIsUseProxy=0\nHOST=\n";

TEST_F(ConfigRefreshTest, EqualDigestFetchesOnlyTheVersionFile) {
    WriteFileBytes(m_AppConfig, "[PLAZA]\nHOME=http://127.0.0.1/old\n");
    // Taken from the file just written, so the published digest equals that of the local copy.
    m_Files.bodies["/cfg/ver.ini"] = "[version]\nAppConfigVer=" + CMD5Checksum::GetMD5(m_AppConfig) + "\n";
    m_Files.bodies["/cfg/AppConfig.ini"] = kNewConfig;
    WriteServerList("/cfg/ver.ini", "/cfg/AppConfig.ini");
    Run();
    EXPECT_EQ(m_Files.requests, std::vector<std::string>{"/cfg/ver.ini"});
    EXPECT_EQ(ReadFileBytes(m_AppConfig), "[PLAZA]\nHOME=http://127.0.0.1/old\n");
    // The version file keeps the name after the last '/'.
    EXPECT_TRUE(fs::exists(m_User + "/DownLoad/ver.ini"));
    // A run that finds equal digests ends at stage 1; the runs that replace the file end at 2.
    EXPECT_EQ(m_Refresh.m_nRefreshStage, 1);
}

// Each row must end in a download: a digest equal but for letter case, no local file to compare,
// and a version file that gives no digest.
TEST_F(ConfigRefreshTest, DifferentOrMissingDigestsReplaceTheFile) {
    struct Case {
        const char* name;
        bool localExists;
        bool upperCase;
        bool versionKey;
    } cases[] = {
        {"upper-case digest never matches", true, true, true},
        {"no local file", false, false, true},
        {"version file without the key", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the row before, which left the new configuration and its request list behind.
        fs::remove(m_AppConfig);
        m_Files.requests.clear();
        if (c.localExists) WriteFileBytes(m_AppConfig, "[PLAZA]\nHOME=http://127.0.0.1/old\n");
        std::string digest = c.localExists ? CMD5Checksum::GetMD5(m_AppConfig) : "0";
        if (c.upperCase)
            for (char& ch : digest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        m_Files.bodies["/ver.ini"] = c.versionKey ? "[version]\nAppConfigVer=" + digest + "\n" : "[version]\n";
        m_Files.bodies["/AppConfig.ini"] = kNewConfig;
        WriteServerList("/ver.ini", "/AppConfig.ini");
        Run();
        EXPECT_EQ(m_Files.requests, (std::vector<std::string>{"/ver.ini", "/AppConfig.ini"}));
        // The old file has no proxy in use, so nothing is written back and the bytes match
        // exactly.
        EXPECT_EQ(ReadFileBytes(m_AppConfig), kNewConfig);
        EXPECT_FALSE(fs::exists(m_User + "/DownLoad/AppConfig.ini"));  // moved, not copied
        EXPECT_EQ(m_Refresh.m_nRefreshStage, 2);
    }
}

TEST_F(ConfigRefreshTest, TheUsersProxyIsWrittenBackIntoTheNewFile) {
    WriteFileBytes(m_AppConfig, "[PROXY]\nIsUseProxy=1\nHOST=proxy.local\nPORT=8080\nIsCheckUser=0\nUID=bob\nPSW=abcd\n");
    // "x" cannot equal an MD5 of 32 hex digits, so the replacement is forced.
    m_Files.bodies["/ver.ini"] = "[version]\nAppConfigVer=x\n";
    m_Files.bodies["/AppConfig.ini"] = kNewConfig;
    WriteServerList("/ver.ini", "/AppConfig.ini");
    Run();
    EXPECT_EQ(ReadIniString(m_AppConfig, "PLAZA", "HOME"), "http://127.0.0.1/new");
    EXPECT_EQ(ReadIniInt(m_AppConfig, "PROXY", "IsUseProxy"), 1);
    EXPECT_EQ(ReadIniInt(m_AppConfig, "PROXY", "IsCheckUser"), 0);
    EXPECT_EQ(ReadIniString(m_AppConfig, "PROXY", "HOST"), "proxy.local");
    EXPECT_EQ(ReadIniInt(m_AppConfig, "PROXY", "PORT"), 8080);
    // Without IsCheckUser the user and password were not read: written back empty.
    EXPECT_EQ(ReadIniString(m_AppConfig, "PROXY", "UID", "unset"), "");
    // "unset" would come back for a missing key, and the fetched file has neither key, so the
    // empty value proves a write.
    EXPECT_EQ(ReadIniString(m_AppConfig, "PROXY", "PSW", "unset"), "");
}

TEST_F(ConfigRefreshTest, WithoutAProxyTheNewFileStaysAsFetched) {
    WriteFileBytes(m_AppConfig, "[PROXY]\nIsUseProxy=0\nHOST=proxy.local\n");
    // HOST differs from the old file and PORT is new, so a write-back would change the bytes.
    const std::string fetched = "[PROXY]\nIsUseProxy=0\nHOST=other\nPORT=1\n";
    m_Files.bodies["/ver.ini"] = "[version]\nAppConfigVer=x\n";
    m_Files.bodies["/AppConfig.ini"] = fetched;
    WriteServerList("/ver.ini", "/AppConfig.ini");
    Run();
    EXPECT_EQ(ReadFileBytes(m_AppConfig), fetched);
}

TEST_F(ConfigRefreshTest, NothingToFetchOrAFailedDownloadKeepsTheOldFile) {
    const std::string old = "[PLAZA]\nHOME=http://127.0.0.1/old\n";
    WriteFileBytes(m_AppConfig, old);
    // No serverlist.ini, then one without configVer: no request at all.
    Run();
    WriteServerList("", "/AppConfig.ini");
    Run();
    EXPECT_TRUE(m_Files.requests.empty());
    // The version file is missing on the server (404).
    WriteServerList("/gone.ini", "/AppConfig.ini");
    Run();
    // The configuration itself is missing.
    m_Files.bodies["/ver.ini"] = "[version]\nAppConfigVer=x\n";
    WriteServerList("/ver.ini", "/gone.ini");
    Run();
    // No appConfig address after a differing digest.
    WriteServerList("/ver.ini", "");
    Run();
    // The list runs on through the five runs: the first two add nothing, the third asks for
    // /gone.ini, the fourth for /ver.ini and /gone.ini, the fifth for /ver.ini alone.
    EXPECT_EQ(m_Files.requests, (std::vector<std::string>{"/gone.ini", "/ver.ini", "/gone.ini", "/ver.ini"}));
    EXPECT_EQ(ReadFileBytes(m_AppConfig), old);
}

}  // namespace
