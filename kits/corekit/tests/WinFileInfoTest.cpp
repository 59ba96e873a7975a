#include "kits/corekit/WinFileInfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class WinFileInfoTest : public testing::Test {
protected:
    void SetUp() override {
        // Open to everybody, so that only a file's own mode can keep a reader out.
        std::string pattern = testing::TempDir() + "winfileXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        ::chmod(pattern.c_str(), 0755);
        m_Dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_Dir + "'").c_str()); }
    std::string Make(const std::string& name) {
        std::string path = m_Dir + "/" + name;
        std::ofstream(path) << "#!/bin/sh\ntouch " << m_Dir << "/ran\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }
    std::string m_Dir;
};

}  // namespace

TEST_F(WinFileInfoTest, ExistingRegularFileOpensAndIsNotRun) {
    std::string path = Make("Design.exe");
    EXPECT_TRUE(CWinFileInfo::OpenWinFile(path.c_str()));
    CWinFileInfo info;  // the hall also calls it on an object
    EXPECT_TRUE(info.OpenWinFile(path.c_str()));
    EXPECT_NE(::access((m_Dir + "/ran").c_str(), F_OK), 0);
}

TEST_F(WinFileInfoTest, MissingEmptyAndNonFilePathsFail) {
    EXPECT_FALSE(CWinFileInfo::OpenWinFile(nullptr));
    EXPECT_FALSE(CWinFileInfo::OpenWinFile(""));
    EXPECT_FALSE(CWinFileInfo::OpenWinFile((m_Dir + "/missing.exe").c_str()));
    EXPECT_FALSE(CWinFileInfo::OpenWinFile(m_Dir.c_str()));  // a folder is no program
    std::string fifo = m_Dir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(CWinFileInfo::OpenWinFile(fifo.c_str()));  // and must not block
}

TEST_F(WinFileInfoTest, UnreadableFileFails) {
    std::string path = Make("Locked.exe");
    ::chmod(path.c_str(), 0);
    if (::geteuid() != 0) {
        EXPECT_FALSE(CWinFileInfo::OpenWinFile(path.c_str()));
        return;
    }
    // Root reads every file: ask as an ordinary user instead.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(CWinFileInfo::OpenWinFile(path.c_str()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(WinFileInfoTest, PathInTheHallsCodePageFindsTheUtf8Name) {
    Make("设计.exe");  // the file system holds UTF-8 names
    std::string gbk = m_Dir + "/设计.exe";  // this literal is GBK bytes
    EXPECT_TRUE(CWinFileInfo::OpenWinFile(gbk.c_str()));
}
