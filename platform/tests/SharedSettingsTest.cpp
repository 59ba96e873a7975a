// Settings files written by several processes at once, and by writers that die mid-write.
#include "platform/Profile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TemporaryFilesOf(const std::string& file)
{
    std::vector<std::string> found;
    const std::string prefix = fs::path(file).filename().string() + ".tmp";
    for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Each child counts its own key up from what the file holds.
void CountUp(const std::string& file, const std::string& key, int times)
{
    for (int i = 0; i < times; ++i) {
        UINT value = GetPrivateProfileInt("Counters", key.c_str(), 0, file.c_str());
        if (!WritePrivateProfileString("Counters", key.c_str(), std::to_string(value + 1).c_str(), file.c_str()))
            _exit(2);
    }
    _exit(0);
}

TEST(SharedSettings, TwoProcessesWritingOneFileLoseNothing)
{
    TestFolder folder;
    const std::string file = folder.Path() + "/AppConfig.ini";
    std::ofstream(file) << "[PLAZA]\nHOME=http://127.0.0.1/\n";
    std::vector<pid_t> children;
    for (const char* key : {"first", "second"}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            CountUp(file, key, 300);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(GetPrivateProfileInt("Counters", "first", 0, file.c_str()), 300u);
    EXPECT_EQ(GetPrivateProfileInt("Counters", "second", 0, file.c_str()), 300u);
    char home[64] = {};
    GetPrivateProfileString("PLAZA", "HOME", "", home, sizeof home, file.c_str());
    EXPECT_STREQ(home, "http://127.0.0.1/");
}

// Writers killed in the middle of their writes leave temporary files; the next write removes
// them, but never the one of a writer still alive.
TEST(SharedSettings, TheNextWriteRemovesWhatKilledWritersLeft)
{
    TestFolder folder;
    const std::string file = folder.Path() + "/AppConfig.ini";
    const std::string big(512 * 1024, 'v');  // each write takes a while
    for (int round = 0; round < 30; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;)
                WritePrivateProfileString("PLAZA", "Big", big.c_str(), file.c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + round % 7));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // A writer at work: this process, under another name for the same file.
    const std::string live = file + ".tmp" + std::to_string(getpid()) + "-1";
    std::ofstream(live) << "in progress";
    // A file that only looks a little like a temporary one.
    const std::string other = file + ".tmp-notes";
    std::ofstream(other) << "mine";

    ASSERT_TRUE(WritePrivateProfileString("PLAZA", "HOME", "http://127.0.0.1/", file.c_str()));
    std::vector<std::string> kept{fs::path(live).filename().string(), fs::path(other).filename().string()};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(TemporaryFilesOf(file), kept);
    char home[64] = {};
    GetPrivateProfileString("PLAZA", "HOME", "", home, sizeof home, file.c_str());
    EXPECT_STREQ(home, "http://127.0.0.1/");
}

}  // namespace
