/*
 * Checks the log writer by reading its files back as raw bytes. A line is a 23-byte stamp (2
 * bracket bytes, 19 of date and time, 2 bracket bytes), the message and CR LF, and the offsets 21
 * and 23 in the tests come from that. Lines splits a file at CR LF, and the pieces are then
 * matched against kStamp plus the expected message. Beyond the format, the tests fix when the file
 * is opened, when messages are dropped and that threads sharing one LogFile keep their lines
 * whole.
 */
#include "common/LogFile.h"

#include "common/tests/TempFolder.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// Defines the g_LogFile that the first test below reads.
VELK_DEFINE_LOG_FILE("common_tests.log");

namespace {

// 【yyyy-mm-dd hh:mm:ss】 in GBK bytes.
const std::string kStamp = "\xA1\xBE[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\xA1\xBF";

// A CR LF at the very end adds no empty line: "a\r\nb\r\n" gives a and b, and empty input gives
// nothing. Line counts in the tests therefore equal the number of messages written.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(at));  // unterminated tail: a fault the tests see
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(LogFile, DefineMacroGivesAConstantInitialisedInstance) {
    EXPECT_STREQ(g_LogFile.GetFileName(), "common_tests.log");
}

TEST(LogFile, LineBytesAreStampMessageCrLf) {
    TempFolder folder;
    const std::string path = folder / "velk.log";
    LogFile log;
    ASSERT_NE(log.SetFileName(path.c_str()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing touches the disk before a message

    // The clock may pass to the next second during the call, so the stamp may equal the time taken
    // before or the one taken after.
    const std::string before = FormatLocalTime("%Y-%m-%d %H:%M:%S");
    log.Log("[VelkClient]%s%d", "获得用户信息成功！", 7);
    const std::string after = FormatLocalTime("%Y-%m-%d %H:%M:%S");

    const std::string bytes = ReadFileBytes(path);
    // The message size is taken from a literal in this same source, so it counts bytes in the
    // charset the message itself was compiled in.
    ASSERT_EQ(bytes.size(), 2 + 19 + 2 + std::string("[VelkClient]获得用户信息成功！7").size() + 2);
    EXPECT_EQ(bytes.substr(0, 2), "\xA1\xBE");
    const std::string stamp = bytes.substr(2, 19);
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;
    EXPECT_EQ(bytes.substr(21, 2), "\xA1\xBF");
    EXPECT_EQ(bytes.substr(23), "[VelkClient]获得用户信息成功！7\r\n");
}

TEST(LogFile, AppendsToAnExistingFileAndEmptyMessagesKeepTheStamp) {
    TempFolder folder;
    const std::string path = folder / "sgw.log";
    WriteFileBytes(path, "earlier line\r\n");
    LogFile log(nullptr);
    log.SetFileName(path.c_str());
    // An empty message still makes a line of its own, by way of Log and of Write alike, and its
    // terminator must not reach the file.
    log.Log("%s", "");
    log.Write("", 0);
    log.Log("tail");

    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    const auto lines = Lines(bytes);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(kStamp)));
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(kStamp)));
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(kStamp + "tail")));
}

TEST(LogFile, MessagesOfAnyLengthAreWrittenWhole) {
    TempFolder folder;
    const std::string path = folder / "pgw.log";
    LogFile log(path.c_str());  // the built-in name form, resolved at the first message
    // 3 MiB, so that formatting through a buffer of ordinary fixed size would cut it. The
    // differing first and last characters show a loss at either end.
    std::string message(3 * 1024 * 1024, 'x');
    message[0] = '<';
    message.back() = '>';
    log.Log("%s", message.c_str());
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 23 + message.size() + 2);
    EXPECT_EQ(bytes.substr(23, message.size()), message);
}

TEST(LogFile, DropsWhileTheFileCannotBeOpenedAndRetriesLater) {
    TempFolder folder;
    const std::string dir = folder / "later";
    const std::string path = dir + "/velk.log";
    LogFile log;
    log.Log("no name yet");  // dropped: no name
    log.SetFileName(path.c_str());
    log.Log("lost");  // dropped: the folder does not exist yet
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::create_directory(dir);
    // A failed open is not final: the next message tries again. The earlier one is not kept for
    // later, hence exactly one line.
    log.Log("kept");
    const auto lines = Lines(ReadFileBytes(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(kStamp + "kept")));
}

TEST(LogFile, NewNameClosesTheOpenFile) {
    TempFolder folder;
    LogFile log;
    log.SetFileName((folder / "first.log").c_str());
    log.Log("one");
    log.SetFileName((folder / "second.log").c_str());
    log.Log("two");
    EXPECT_EQ(Lines(ReadFileBytes(folder / "first.log")).size(), 1u);
    const auto second = Lines(ReadFileBytes(folder / "second.log"));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(std::regex_match(second[0], std::regex(kStamp + "two")));
    // A null name switches logging off: the call returns null, and the next message must not land
    // in the file that was open before.
    EXPECT_EQ(log.SetFileName(nullptr), nullptr);
    log.Log("dropped");
    EXPECT_EQ(Lines(ReadFileBytes(folder / "second.log")).size(), 1u);
}

TEST(LogFile, ConcurrentWritersNeverInterleave) {
    TempFolder folder;
    const std::string path = folder / "threads.log";
    LogFile log(path.c_str());
    constexpr int kThreads = 8;
    // The pattern below takes a single digit for the thread number, so kThreads can be at most 10.
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run; log is shared
        // on purpose.
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i) {
                // Lines of different lengths, some longer than a pipe buffer page.
                const std::string body(static_cast<std::size_t>((i * 37) % 5000), static_cast<char>('a' + t));
                log.Log("[T%d:%d]%s", t, i, body.c_str());
            }
        });
    }
    for (auto& thread : threads) thread.join();

    const auto lines = Lines(ReadFileBytes(path));
    // 8 threads with 300 lines each give 2400; a torn or merged line would alter this count or
    // fail a match below.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // The head is matched by pattern, the long body by comparison (regex recursion is per byte).
    const std::regex head(kStamp + "\\[T([0-9]):([0-9]+)\\]");
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        // Starts after the 23-byte stamp, so the first bracket found closes the [T:] head. The
        // bodies are made of letters only.
        const std::size_t close = line.find(']', 23);
        ASSERT_NE(close, std::string::npos) << line.substr(0, 80);
        std::smatch m;
        const std::string prefix = line.substr(0, close + 1);
        ASSERT_TRUE(std::regex_match(prefix, m, head)) << prefix;
        const int t = std::stoi(m[1]);
        const int i = std::stoi(m[2]);
        // Messages of different threads may mix in any order, but the index of each thread must
        // count up from 0 without gaps.
        EXPECT_EQ(i, next[t]++);  // each thread's lines in its own order
        // The body is worked out again from the numbers in the head: i = 135 gives 4995
        // characters, i = 136 gives 5032 % 5000 = 32.
        EXPECT_EQ(line.substr(close + 1), std::string(static_cast<std::size_t>((i * 37) % 5000), static_cast<char>('a' + t)));
    }
}

}  // namespace
