/*
 * These tests run whole downloads: a script and its signature are put on a loopback server,
 * StartDownLoad fetches them, and the script writes a marker file when it is started. The marker
 * proves whether the installer ran and with which arguments, while owner.states holds the path the
 * row took. Some tests set the row's state by hand or call OnDownLoadBegin and OnDataArrived
 * themselves, so that no transfer has to run. The public key file and the tick source are static
 * settings shared by all rows, so the fixture resets both after each test.
 */
#include "DownloadTestSupport.h"

#include "hall/download/DownLoadSink.h"
#include "hall/download/InstallerTrust.h"
#include "common/LogFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Records the row's state at every report it sends.
class StateRecorder : public QObject {
public:
    std::vector<int> states;

protected:
    bool event(QEvent* e) override {
        if (e->type() == HallEventType(WM_DOWNLOAD_ITEM_STATE)) {
            auto* message = static_cast<CHallMessageEvent*>(e);
            // The state is read from the row while the message is handled and is not carried in
            // the message. The row therefore has to be alive at that moment, and the list is in
            // order of handling.
            states.push_back(reinterpret_cast<CDownLoadSink*>(message->m_wParam)->m_cbDownLoadState);
            return true;
        }
        return QObject::event(e);
    }
};

// Tests move this by hand, which makes elapsed times exact and lets them start just before the
// counter wraps.
DWORD g_FakeTick = 0;
DWORD FakeTick() { return g_FakeTick; }

class DownLoadSinkTest : public testing::Test {
protected:
    // Files and the marker left by an earlier test would satisfy the existence checks here, so
    // both are removed before the row is made. The key file is set first, because the signatures
    // made by Publish verify only against this fixture's key.
    void SetUp() override {
        CInstallerTrust::SetPublicKeyFile(key.PublicKeyFile());
        std::filesystem::remove_all(CDownLoadSink::GetDownLoadFolder());
        marker = HomeDir() + "/installer_ran.txt";
        std::filesystem::remove(marker);
        // The script writes the argument count, a colon and the arguments, so one argument /SILENT
        // gives "1:/SILENT" and none gives "0:".
        installer = "#!/bin/sh\necho \"$#:$*\" > '" + marker + "'\n";
        sink = new CDownLoadSink;
        sink->SetOwner(&owner);
    }
    // The row is released before the fixture's members are destroyed, while its owner and the
    // server still exist. The static settings would otherwise leak into the next test.
    void TearDown() override {
        if (sink != nullptr) sink->Release();
        CInstallerTrust::SetPublicKeyFile("");
        CDownLoadSink::SetTickSource(nullptr);
    }
    // Serves the installer at path with a signature beside it.
    void Publish(const std::string& path, bool withSignature = true) {
        // The signature covers the current content of installer, so a test that changes the script
        // has to do so before it calls this.
        server.Put(path, installer);
        if (withSignature) server.Put(path + ".sig", key.Sign(installer));
    }
    // Used here for the two end states only. The states passed on the way may be too short to be
    // seen by waiting, so they are checked through owner.states.
    bool WaitState(BYTE state) {
        return WaitFor([&] { return sink->m_cbDownLoadState == state; });
    }
    std::string Folder() const { return CDownLoadSink::GetDownLoadFolder(); }
    static std::string LogText() { return ReadFileBytes(g_LogFile.GetFileName()); }

    LocalFileServer server;
    TestSigningKey key;
    StateRecorder owner;
    CDownLoadSink* sink = nullptr;
    std::string marker;
    std::string installer;
};

TEST_F(DownLoadSinkTest, HallUpdateIsFetchedRenamedVerifiedStartedSilentlyAndWatchedToItsEnd) {
    Publish("/client/VelkSetup.sh");
    ASSERT_TRUE(sink->StartDownLoad("栖岩大厅", server.Url("/client/VelkSetup.sh").c_str(), 0, 0));
    ASSERT_TRUE(WaitState(DOWNLOAD_STATE_INSTALLED));
    // The values stand for connecting, downloading, installing and installed, each reported once;
    // 4 takes the place of a later step when the row fails.
    EXPECT_EQ(owner.states, (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(ReadFileBytes(marker), "1:/SILENT\n");
    EXPECT_EQ(ReadFileBytes(Folder() + "/VelkSetup.sh"), installer);
    // The .ZPD name is used only while the file is being received. Afterwards the file has its
    // final name, and the installer is started from there.
    EXPECT_FALSE(FileExists(Folder() + "/VelkSetup.sh.ZPD"));
    EXPECT_EQ(sink->m_dwReceived, installer.size());
    EXPECT_EQ(sink->m_dwFileSize, installer.size());
    EXPECT_FALSE(sink->IsWatching());
    EXPECT_STREQ(sink->m_szName, "栖岩大厅");
}

TEST_F(DownLoadSinkTest, ApplicationInstallerGetsNoArguments) {
    Publish("/app/Setup.sh");
    // Unlike the hall update, which passes 0 for both numbers, this call passes a kind and a
    // server, and the script must then see an argument count of 0.
    ASSERT_TRUE(sink->StartDownLoad("app", server.Url("/app/Setup.sh").c_str(), 7, 3));
    ASSERT_TRUE(WaitState(DOWNLOAD_STATE_INSTALLED));
    EXPECT_EQ(ReadFileBytes(marker), "0:\n");
}

TEST_F(DownLoadSinkTest, WithoutAValidSignatureTheInstallerNeverStarts) {
    struct Case {
        const char* what;
        const char* path;
        std::string signature;  // empty: none served
    } cases[] = {
        {"signature missing", "/nosig/Setup.sh", ""},
        {"signature of other bytes", "/badsig/Setup.sh", key.Sign("something else")},
        {"signature too large", "/hugesig/Setup.sh", std::string(64 * 1024, 's')},
    };
    // All cases use the same row, so the second and third also show that a failed row accepts a
    // new start. The recorded states are cleared before the start, because a report can arrive
    // from then on.
    for (const Case& c : cases) {
        server.Put(c.path, installer);
        if (!c.signature.empty()) server.Put(std::string(c.path) + ".sig", c.signature);
        owner.states.clear();
        ASSERT_TRUE(sink->StartDownLoad("app", server.Url(c.path).c_str(), 1, 1)) << c.what;
        ASSERT_TRUE(WaitState(DOWNLOAD_STATE_FAILED)) << c.what;
        EXPECT_EQ(owner.states.back(), DOWNLOAD_STATE_FAILED) << c.what;
        EXPECT_FALSE(sink->IsWatching()) << c.what;
        EXPECT_FALSE(sink->IsTargetFileOpen()) << c.what;
        // SetUp removed the marker and no earlier case may create it, so its absence covers all
        // cases so far.
        EXPECT_FALSE(FileExists(marker)) << c.what;
    }
}

TEST_F(DownLoadSinkTest, MissingFileFailsAndCanBeRetriedOnceItExists) {
    const std::string url = server.Url("/late/Setup.sh");
    ASSERT_TRUE(sink->StartDownLoad("app", url.c_str(), 1, 2));
    ASSERT_TRUE(WaitState(DOWNLOAD_STATE_FAILED));
    // The server answers 404, so the row goes from connecting straight to failed. It never reaches
    // downloading, and no .ZPD file is left.
    EXPECT_EQ(owner.states, (std::vector<int>{1, 4}));
    EXPECT_FALSE(FileExists(Folder() + "/Setup.sh.ZPD"));

    Publish("/late/Setup.sh");
    // The row's own buffers are passed back as arguments, so StartDownLoad must cope with a source
    // and a destination that are the same memory. The address check after the wait shows that the
    // text survives.
    ASSERT_TRUE(sink->StartDownLoad(sink->m_szName, sink->m_szDownLoadURL, sink->m_wKindID, sink->m_wServerID));
    ASSERT_TRUE(WaitState(DOWNLOAD_STATE_INSTALLED));
    EXPECT_STREQ(sink->m_szDownLoadURL, url.c_str());
}

TEST_F(DownLoadSinkTest, RetryAfterAnInterruptedTransferStartsClean) {
    Publish("/cut/Setup.sh");
    // The server still announces the full length but sends only half of the body, so the break
    // comes after data has arrived.
    server.Cut("/cut/Setup.sh", true);
    const std::string url = server.Url("/cut/Setup.sh");
    ASSERT_TRUE(sink->StartDownLoad("app", url.c_str(), 1, 2));
    ASSERT_TRUE(WaitState(DOWNLOAD_STATE_FAILED));
    EXPECT_GT(sink->m_dwReceived, 0u);
    // The half file is closed and gone.
    EXPECT_FALSE(sink->IsTargetFileOpen());
    EXPECT_FALSE(FileExists(Folder() + "/Setup.sh.ZPD"));
    EXPECT_FALSE(FileExists(Folder() + "/Setup.sh"));

    server.Cut("/cut/Setup.sh", false);
    owner.states.clear();
    ASSERT_TRUE(sink->StartDownLoad(sink->m_szName, sink->m_szDownLoadURL, sink->m_wKindID, sink->m_wServerID));
    // Counted afresh from the first block on.
    EXPECT_EQ(sink->m_dwReceived, 0u);
    EXPECT_EQ(sink->m_dwFileSize, 0u);
    ASSERT_TRUE(WaitState(DOWNLOAD_STATE_INSTALLED));
    EXPECT_EQ(owner.states, (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(ReadFileBytes(Folder() + "/Setup.sh"), installer);
    EXPECT_EQ(sink->m_dwReceived, installer.size());
    EXPECT_EQ(sink->m_dwFileSize, installer.size());
}

TEST_F(DownLoadSinkTest, InstallerThatExitsWithAFailureIsAFailedInstallation) {
    for (const char* status : {"1", "7"}) {
        // The script is replaced before Publish so that its signature is good. The failure can
        // then come only from the exit status.
        installer = "#!/bin/sh\necho ran > '" + marker + "'\nexit " + status + "\n";
        Publish("/failing/Setup.sh");
        // Without this the second round could read the "ran" of the first.
        std::filesystem::remove(marker);
        owner.states.clear();
        ASSERT_TRUE(sink->StartDownLoad("栖岩大厅", server.Url("/failing/Setup.sh").c_str(), 0, 0));
        // In the second round the row still stands at failed from the first. The non-empty list
        // shows that the new start has reported, so the old state is not taken for the new result.
        ASSERT_TRUE(WaitFor([&] { return sink->m_cbDownLoadState == DOWNLOAD_STATE_FAILED && !owner.states.empty(); }));
        EXPECT_EQ(ReadFileBytes(marker), "ran\n") << status;  // it did run
        EXPECT_EQ(owner.states, (std::vector<int>{1, 2, 3, 4})) << status;
        EXPECT_FALSE(sink->IsWatching());
        // The number has to follow the label directly, as in 退出码7.
        EXPECT_NE(LogText().find("退出码" + std::string(status)), std::string::npos) << status;
    }
}

TEST_F(DownLoadSinkTest, TrustFailuresAreLoggedWithTheFilesAndTheReason) {
    struct Case {
        const char* path;
        std::string keyFile;
        const char* reason;
    } cases[] = {
        {"/nokey/Setup.sh", HomeDir() + "/no-such-key.pem", "public key missing"},
        {"/wrongsig/Setup.sh", key.PublicKeyFile(), "signature does not verify"},
    };
    for (const Case& c : cases) {
        server.Put(c.path, installer);
        // Each case has one cause only: the missing key comes with a good signature, and the
        // existing key with a signature over other bytes.
        server.Put(std::string(c.path) + ".sig", c.keyFile == key.PublicKeyFile() ? key.Sign("other bytes") : key.Sign(installer));
        CInstallerTrust::SetPublicKeyFile(c.keyFile);
        ASSERT_TRUE(sink->StartDownLoad("app", server.Url(c.path).c_str(), 1, 1));
        ASSERT_TRUE(WaitState(DOWNLOAD_STATE_FAILED));
        const std::string log = LogText();
        // Each log entry opens with this bracket, so the text from the last one on is the newest
        // entry. An entry of the earlier case cannot satisfy the checks.
        const std::string line = log.substr(log.rfind("【"));
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find(c.keyFile), std::string::npos) << line;
        // The logged path has no .ZPD ending, so the signature is checked after the file got its
        // final name.
        EXPECT_NE(line.find(Folder() + "/Setup.sh"), std::string::npos) << line;
        EXPECT_FALSE(FileExists(marker));
    }
}

TEST_F(DownLoadSinkTest, StartIsRefusedWhileConnectingDownloadingOrInstalling) {
    for (BYTE state : {DOWNLOAD_STATE_CONNECTING, DOWNLOAD_STATE_DOWNLOADING, DOWNLOAD_STATE_INSTALLING}) {
        // The busy state is set by hand, with no transfer behind it. The refusal must come before
        // anything is changed: no report is sent and the name stays empty.
        sink->m_cbDownLoadState = state;
        owner.states.clear();
        EXPECT_FALSE(sink->StartDownLoad("x", "http://127.0.0.1:1/x", 1, 1));
        EXPECT_EQ(sink->m_cbDownLoadState, state);
        EXPECT_TRUE(owner.states.empty());
        EXPECT_STREQ(sink->m_szName, "");
    }
    // The row goes back to idle before TearDown releases it, since nothing is really running.
    sink->m_cbDownLoadState = DOWNLOAD_STATE_IDLE;
}

TEST_F(DownLoadSinkTest, NamesAreCutOnWholeCharactersAndOverlongAddressesFailTheRow) {
    std::string longName;
    for (int i = 0; i < 30; ++i) longName += "栖";  // 60 bytes: the 59-byte limit falls inside the last one
    sink->m_cbDownLoadState = DOWNLOAD_STATE_FAILED;
    // The address has 19 + 300 = 319 characters, too long for the row. Unlike the refusal of a
    // busy row, this one stores the name and reports the failure, so the list shows which entry
    // failed.
    EXPECT_FALSE(sink->StartDownLoad(longName.c_str(), ("http://127.0.0.1:1/" + std::string(300, 'u')).c_str(), 1, 1));
    EXPECT_EQ(sink->m_cbDownLoadState, DOWNLOAD_STATE_FAILED);
    EXPECT_EQ(owner.states, (std::vector<int>{4}));
    // Each character takes two bytes here, so 29 of them fill 58 bytes. Byte 59 would be half of
    // the thirtieth and is dropped.
    EXPECT_EQ(std::string(sink->m_szName), longName.substr(0, 58));
}

TEST_F(DownLoadSinkTest, SpeedIsMeasuredOverWindowsOfAtLeastTwoSeconds) {
    CDownLoadSink::SetTickSource(&FakeTick);
    // This is 4096 ms before the wrap. The first window ends at 2000 ms and the second at 6000 ms,
    // so the wrap falls inside the second, and only an unsigned difference still gives 4000.
    g_FakeTick = 0xFFFFF000u;  // the tick count wraps during the transfer
    sink->m_cbDownLoadState = DOWNLOAD_STATE_FAILED;
    // The start is accepted, but the address scheme brings no transfer, so the test alone supplies
    // the begin and data calls.
    ASSERT_TRUE(sink->StartDownLoad("x", "unsupported://x", 1, 1));
    // A size of 0 means the length is not known. Bytes are still counted, and m_dwFileSize stays 0
    // to the end.
    ASSERT_TRUE(sink->OnDownLoadBegin(0, 0, "/files/speed.bin"));
    const std::string block(1000, 'b');
    for (int i = 0; i < 19; ++i) {
        g_FakeTick += 100;
        ASSERT_TRUE(sink->OnDataArrived(block.data(), static_cast<WORD>(block.size())));
        EXPECT_EQ(sink->m_dwSpeed, 0u) << i;
    }
    g_FakeTick += 100;  // 2000 ms, 20000 bytes
    ASSERT_TRUE(sink->OnDataArrived(block.data(), static_cast<WORD>(block.size())));
    // 20000 bytes over 2000 ms give 10. Up to 1900 ms the window was too short and the speed
    // stayed 0.
    EXPECT_EQ(sink->m_dwSpeed, 10u);
    g_FakeTick += 4000;  // the next window: 1000 bytes in 4000 ms
    ASSERT_TRUE(sink->OnDataArrived(block.data(), static_cast<WORD>(block.size())));
    // 1000 / 4000 is 0 in whole numbers.
    EXPECT_EQ(sink->m_dwSpeed, 0u);
    // The value is the running total at the end of the last window, 20000 + 1000, and not the
    // bytes of that window. The next window is measured from it.
    EXPECT_EQ(sink->m_dwSpeedBytes, 21000u);
    EXPECT_EQ(sink->m_dwReceived, 21000u);
    EXPECT_EQ(sink->m_dwFileSize, 0u);
}

TEST_F(DownLoadSinkTest, TargetFileIsNamedAfterTheLastSlashAndRefusesUnsafeNames) {
    struct Case {
        std::string remote;
        const char* expected;  // null: refused
    } cases[] = {
        {"/dl/app/Setup.sh", "Setup.sh.ZPD"},
        {"Plain.bin", "Plain.bin.ZPD"},
        {"/dl/", nullptr},
        {"/dl/..", nullptr},
        {"", nullptr},
        {"/" + std::string(300, 'n'), nullptr},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh row, because a row with an open target file refuses to create
        // another.
        CDownLoadSink row;
        const bool made = row.CreateTargetFile(c.remote.c_str());
        EXPECT_EQ(made, c.expected != nullptr) << c.remote;
        if (c.expected != nullptr) {
            EXPECT_EQ(row.GetTargetPath(), Folder() + "/" + c.expected);
            EXPECT_TRUE(FileExists(row.GetTargetPath()));
            EXPECT_FALSE(row.CreateTargetFile(c.remote.c_str())) << "a second file while one is open";
        }
    }
}

TEST_F(DownLoadSinkTest, BeginThatCannotCreateTheFileTakesTheFailurePath) {
    sink->m_cbDownLoadState = DOWNLOAD_STATE_DOWNLOADING;
    // The path ends in a slash and so gives no file name. The size of 500 is stored before the
    // file is created and therefore stays visible after the failure.
    EXPECT_FALSE(sink->OnDownLoadBegin(500, 0, "/dl/"));
    EXPECT_EQ(sink->m_cbDownLoadState, DOWNLOAD_STATE_FAILED);
    EXPECT_EQ(sink->m_dwFileSize, 500u);
    EXPECT_EQ(owner.states, (std::vector<int>{4}));
}

TEST_F(DownLoadSinkTest, AnswersItsTwoInterfacesUnderTheVersionRule) {
    // The result is compared with a cast pointer because the address of a base can differ from
    // that of the object. The same identifier gets null for 0x01010200 and 0x02020100, so the
    // version decides as well as the identifier.
    EXPECT_EQ(sink->QueryInterface(IID_IDownLoadSink, 0x01010100), static_cast<IDownLoadSink*>(sink));
    EXPECT_EQ(sink->QueryInterface(IID_IUnknownEx, 0x01010000), static_cast<IUnknownEx*>(sink));
    EXPECT_EQ(sink->QueryInterface(IID_IDownLoadSink, 0x01010200), nullptr);
    EXPECT_EQ(sink->QueryInterface(IID_IDownLoadSink, 0x02020100), nullptr);
    EXPECT_EQ(sink->QueryInterface(GUID{}, 0x01010100), nullptr);
    EXPECT_TRUE(sink->IsValid());
}

// The texts are compared byte by byte, so this source and the one holding the texts have to be
// compiled with the same character set.
TEST(DownLoadStateText, EveryStateHasItsRowText) {
    EXPECT_STREQ(DownLoadStateText(DOWNLOAD_STATE_IDLE), "");
    EXPECT_STREQ(DownLoadStateText(DOWNLOAD_STATE_CONNECTING), "正在连接");
    EXPECT_STREQ(DownLoadStateText(DOWNLOAD_STATE_DOWNLOADING), "正在下载");
    EXPECT_STREQ(DownLoadStateText(DOWNLOAD_STATE_INSTALLING), "正在安装");
    EXPECT_STREQ(DownLoadStateText(DOWNLOAD_STATE_FAILED), "下载失败");
    EXPECT_STREQ(DownLoadStateText(DOWNLOAD_STATE_INSTALLED), "安装成功");
}

}  // namespace
