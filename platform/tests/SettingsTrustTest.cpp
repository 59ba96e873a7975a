// Settings only from their owner: INI files and the per-user hive that another user owns, or
// that others can write (or whose folder is so), are neither read nor written; a corrupt hive is
// set aside whole and a fresh one starts.
#include "platform/Errors.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/SettingsTrust.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

std::vector<std::pair<std::string, SettingsTrust>> g_reports;
void Record(const std::string& path, SettingsTrust trust) { g_reports.emplace_back(path, trust); }

// Another user writes `bytes` into `path` (a real process under that uid). Root only.
bool PlantAsOtherUser(const std::string& path, const std::string& bytes)
{
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
            _exit(3);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            _exit(4);
        _exit(close(fd) == 0 ? 0 : 5);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SettingsTrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_reports.clear();
        SetSettingsTrustReporter(Record);
        chmod(folder.Path().c_str(), 0700);
    }
    void TearDown() override
    {
        SetSettingsTrustReporter(nullptr);
        unsetenv("VELK_HKCU_PATH");
    }
    std::string Make(const std::string& name, unsigned mode, const std::string& bytes = "[A]\nk=v\n")
    {
        std::string path = folder.File(name);
        std::ofstream(path) << bytes;
        chmod(path.c_str(), mode);
        return path;
    }

    TestFolder folder;
};

TEST_F(SettingsTrustTest, FilesAndFoldersOthersCanWriteAreRefused)
{
    struct Case {
        unsigned fileMode;  // 0: no file
        unsigned folderMode;
        SettingsTrust expected;
    };
    const Case cases[] = {
        {0600, 0700, SettingsTrust::Trusted},
        {0644, 0755, SettingsTrust::Trusted},
        {0, 0755, SettingsTrust::Trusted},
        {0620, 0700, SettingsTrust::WritableByOthers},
        {0602, 0700, SettingsTrust::WritableByOthers},
        {0600, 0770, SettingsTrust::FolderWritableByOthers},
        {0600, 01777, SettingsTrust::FolderWritableByOthers},
        {0, 0777, SettingsTrust::FolderWritableByOthers},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string sub = folder.File("case" + std::to_string(n++));
        fs::create_directory(sub);
        const std::string file = sub + "/AppConfig.ini";
        if (c.fileMode) {
            std::ofstream(file) << "[A]\nk=v\n";
            chmod(file.c_str(), c.fileMode);
        }
        chmod(sub.c_str(), c.folderMode);
        EXPECT_EQ(CheckSettingsTrust(file), c.expected) << std::oct << c.fileMode << " in " << c.folderMode;
    }

    // Through a link, the file it names counts, and that file's folder.
    const std::string open = folder.File("open");
    fs::create_directory(open);
    chmod(open.c_str(), 0777);
    std::ofstream(open + "/real.ini") << "[A]\nk=v\n";
    fs::create_symlink(open + "/real.ini", folder.File("link.ini"));
    EXPECT_EQ(CheckSettingsTrust(folder.File("link.ini")), SettingsTrust::FolderWritableByOthers);
}

// What the readers and writers of INI files do with a refused file, and that the refusal is
// reported once with the file and its reason.
TEST_F(SettingsTrustTest, ARefusedIniFileReadsAsMissingAndIsNeverWritten)
{
    const std::string file = Make("AppConfig.ini", 0666, "[PLAZA]\nHOME=http://planted/\n");
    char value[64] = {};
    for (int i = 0; i < 3; ++i) {
        SetLastError(0);
        EXPECT_EQ(GetPrivateProfileString("PLAZA", "HOME", "none", value, sizeof value, file.c_str()), 4u);
        EXPECT_STREQ(value, "none");
    }
    EXPECT_EQ(GetPrivateProfileInt("PLAZA", "HOME", 7, file.c_str()), 7u);
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString("PLAZA", "HOME", "http://127.0.0.1/", file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadBytes(file), "[PLAZA]\nHOME=http://planted/\n");
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].first, file);
    EXPECT_EQ(g_reports[0].second, SettingsTrust::WritableByOthers);

    // Its owner makes it private again: it is read.
    chmod(file.c_str(), 0600);
    GetPrivateProfileString("PLAZA", "HOME", "none", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "http://planted/");
}

// A real second user plants a hive and an AppConfig.ini in a folder open to everyone (as /tmp
// is), and owns a folder of its own: none of it is read.
TEST_F(SettingsTrustTest, WhatAnotherUserPlantedIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    const std::string shared = folder.File("shared");
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    chmod(folder.Path().c_str(), 0755);  // the other user must reach it
    const std::string hive = shared + "/HKCU.reg";
    const std::string ini = shared + "/AppConfig.ini";
    ASSERT_TRUE(PlantAsOtherUser(hive, "VELKREG1\nK \"Software\"\nV \"planted\" 1 \"yes\"\n"));
    ASSERT_TRUE(PlantAsOtherUser(ini, "[PLAZA]\nHOME=http://planted/\n"));

    setenv("VELK_HKCU_PATH", hive.c_str(), 1);
    std::string value;
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, "Software", "planted", &value));
    EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, "Software", "mine", "x"));
    char text[64] = {};
    GetPrivateProfileString("PLAZA", "HOME", "none", text, sizeof text, ini.c_str());
    EXPECT_STREQ(text, "none");
    EXPECT_EQ(CheckSettingsTrust(hive), SettingsTrust::OwnedByOther);
    EXPECT_EQ(CheckSettingsTrust(ini), SettingsTrust::OwnedByOther);

    // A private folder that belongs to the other user.
    const std::string theirs = folder.File("theirs");
    fs::create_directory(theirs);
    chmod(theirs.c_str(), 0755);
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(CheckSettingsTrust(theirs + "/AppConfig.ini"), SettingsTrust::FolderOwnedByOther);
    EXPECT_EQ(g_reports.size(), 3u);
}

TEST_F(SettingsTrustTest, ACorruptHiveIsSetAsideWholeAndAFreshOneStarts)
{
    const std::string hive = folder.File("HKCU.reg");
    setenv("VELK_HKCU_PATH", hive.c_str(), 1);
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient", "Account", "alice"));
    std::string aside;
    EXPECT_FALSE(RegSetAsideCorruptHive(HKEY_CURRENT_USER, &aside));  // sound: left alone

    const std::string broken = ReadBytes(hive).substr(0, 20);  // a write cut short
    std::vector<std::string> asides;
    for (int round = 0; round < 2; ++round) {
        std::ofstream(hive, std::ios::trunc) << broken;
        std::string value;
        EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient", "Account", &value));
        ASSERT_TRUE(RegSetAsideCorruptHive(HKEY_CURRENT_USER, &aside));
        EXPECT_EQ(ReadBytes(aside), broken);
        EXPECT_EQ(aside.rfind(hive + ".corrupt-", 0), 0u) << aside;
        asides.push_back(aside);
        // The fresh hive remembers again.
        EXPECT_FALSE(fs::exists(hive));
        ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient", "Account", "bob"));
        ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient", "Account", &value));
        EXPECT_EQ(value, "bob");
    }
    EXPECT_NE(asides[0], asides[1]);  // the earlier one is kept
    EXPECT_TRUE(fs::exists(asides[0]));
}

}  // namespace
