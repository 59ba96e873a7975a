/*
 * Tests starting programs, opening addresses with the desktop, and mutexes shared by name between
 * processes. Most children are a helper program beside the test binary, whose first argument
 * selects what it does and whose exit code or output file carries the result back. Where a child
 * must have reached some point first, the test waits for a file to appear. Process::Start returns
 * null on failure, so the tests check the child before using it.
 */
#include "platform/Errors.h"
#include "platform/Module.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"
#include "platform/Time.h"
#include "TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Helper() { return GetProgramFolder() + "platform_test_helper"; }

bool WaitForFile(const std::string& path)
{
    // Polls every 5 ms for at least 10 seconds in all. The check after the loop catches a file
    // that appeared during the last sleep.
    for (int i = 0; i < 2000 && !std::filesystem::exists(path); ++i)
        Sleep(5);
    return std::filesystem::exists(path);
}

TEST(ProcessTest, ExitCodes)
{
    // 255 is the largest code that fits, because a POSIX exit status keeps 8 bits.
    for (int code : {0, 1, 42, 255}) {
        auto child = Process::Start({Helper(), "exit", std::to_string(code)});
        ASSERT_TRUE(child);
        EXPECT_GT(child->Pid(), 0);
        ASSERT_TRUE(child->Wait(INFINITE));
        EXPECT_EQ(child->ExitCode(), code);
    }
}

TEST(ProcessTest, StartedProgramInheritsNoHandleBeyondTheStandardThree)
{
    const int fd = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    // Descriptors 0 to 2 are passed on to the child, so the test only means something for a higher
    // number.
    ASSERT_GE(fd, 3);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // The path is resolved in the child, where /proc/self is the test program itself. It exits
    // with 1 when the descriptor is not open there.
    auto child = Process::Start({"/usr/bin/test", "-e", path});
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->Wait(INFINITE));
    EXPECT_EQ(child->ExitCode(), 1);
    ::close(fd);
}

TEST(ProcessTest, WaitTimesOutThenTerminates)
{
    // Sleeps far longer than the waits below, so it cannot end by itself during the test.
    auto child = Process::Start({Helper(), "sleep", "20000"});
    ASSERT_TRUE(child);
    DWORD start = GetTickCount();
    EXPECT_FALSE(child->Wait(100));
    EXPECT_GE(GetTickCount() - start, 100u);
    // No code exists while the child runs; a timed-out wait must not invent one.
    EXPECT_FALSE(child->ExitCode().has_value());
    EXPECT_TRUE(child->Terminate());
    ASSERT_TRUE(child->Wait(10000));
    // Death by a signal is reported as 128 plus its number, as shells do. SIGTERM is 15, giving
    // 143.
    EXPECT_EQ(child->ExitCode(), 128 + 15);
}

TEST(ProcessTest, ArgumentsAreNeverShellText)
{
    TestFolder folder;
    // A file name full of shell syntax arrives as one argument and is used as it is.
    std::string tricky = folder.File("a b;$(touch x)&`y`'\"");
    // The child runs in the temporary folder, so a shell expanding $(touch x) would leave the file
    // x there.
    auto child = Process::Start({Helper(), "cwd", tricky}, folder.Path());
    ASSERT_TRUE(child && child->Wait(10000));
    EXPECT_EQ(child->ExitCode(), 0);
    // The helper wrote its working directory into the file named by the argument, which proves
    // both the name and the folder arrived.
    EXPECT_EQ(TestFolder::Read(tricky), folder.Path());
    EXPECT_FALSE(std::filesystem::exists(folder.File("x")));
}

TEST(ProcessTest, StartFailures)
{
    TestFolder folder;
    // Written without execute permission, so a valid script must still be refused.
    TestFolder::Write(folder.File("noexec"), "#!/bin/sh\nexit 0\n");
    TestFolder::Write(folder.File("notaprogram"), "just text");
    // Executable but neither a binary nor a script with an interpreter line, so the system cannot
    // run it.
    chmod(folder.File("notaprogram").c_str(), 0755);
    struct Case {
        std::vector<std::string> argv;
        std::string workDir;
        DWORD error;
    } cases[] = {
        {{}, "", ERROR_INVALID_PARAMETER},
        {{folder.File("missing")}, "", ERROR_FILE_NOT_FOUND},
        {{"no-such-program-anywhere"}, "", ERROR_FILE_NOT_FOUND},
        {{folder.File("noexec")}, "", ERROR_ACCESS_DENIED},
        {{folder.File("notaprogram")}, "", ERROR_BAD_EXE_FORMAT},  // never handed to a shell
        {{Helper(), "exit", "0"}, folder.File("nofolder"), ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "" : c.argv[0]);
        DWORD error = 0;
        // A failed start, including a bad working folder found before the program runs, must show
        // as null here and not as an exit code later.
        EXPECT_EQ(Process::Start(c.argv, c.workDir, &error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

TEST(ProcessTest, OpenWithDesktopUsesTheOpenerAsArguments)
{
    TestFolder folder;
    std::string saved = GetEnvironmentVariable("PATH");
    // With only an empty folder in PATH, an opener installed on the machine cannot be found.
    setenv("PATH", folder.Path().c_str(), 1);
    EXPECT_FALSE(OpenWithDesktop("http://127.0.0.1/"));  // no opener

    // A stand-in opener that records the one argument it was given.
    std::string out = folder.File("opened");
    // Written under a temporary name and then moved, so WaitForFile cannot see a half-written
    // result.
    TestFolder::Write(folder.File("xdg-open"),
                      "#!/bin/sh\nprintf '%s' \"$1\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n");
    chmod(folder.File("xdg-open").c_str(), 0755);
    setenv("PATH", (folder.Path() + ":/usr/bin:/bin").c_str(), 1);
    bool opened = OpenWithDesktop("http://127.0.0.1/a b?c=1&d=$(x)");
    // Restored before the assertions, because a failing ASSERT leaves the test at once.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(opened);
    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ(TestFolder::Read(out), "http://127.0.0.1/a b?c=1&d=$(x)");
}

TEST(NamedMutexTest, SecondInstanceSeesTheFirst)
{
    // Held by pointer, so the test can release it midway.
    auto first = std::make_unique<NamedMutex>("VelkClient.Instance");
    EXPECT_FALSE(first->AlreadyExists());
    EXPECT_TRUE(first->Owned());
    {
        NamedMutex second("VelkClient.Instance");
        EXPECT_TRUE(second.AlreadyExists());
        EXPECT_EQ(second.Error(), ERROR_ALREADY_EXISTS);
        NamedMutex other("VelkClient.Other");
        EXPECT_FALSE(other.AlreadyExists());
    }
    // Another process sees it too, and takes it once we let go.
    auto child = Process::Start({Helper(), "mutex", "VelkClient.Instance", "0"});
    ASSERT_TRUE(child && child->Wait(10000));
    // The helper exits with 1 when the name was taken. It also shows that the end of second, which
    // did not own the mutex, left the lock of first in place.
    EXPECT_EQ(child->ExitCode(), 1);
    first.reset();
    // The same command now gets 0, as nothing holds the name any more.
    child = Process::Start({Helper(), "mutex", "VelkClient.Instance", "0"});
    ASSERT_TRUE(child && child->Wait(10000));
    EXPECT_EQ(child->ExitCode(), 0);
}

TEST(NamedMutexTest, ReleasedWhenTheOwnerProcessDies)
{
    TestFolder folder;
    std::string ready = folder.File("ready");
    auto owner = Process::Start({Helper(), "mutex", "Velk Dies", "30000", ready});
    ASSERT_TRUE(owner);
    // Without this wait the check below could run before the helper holds the mutex.
    ASSERT_TRUE(WaitForFile(ready));
    EXPECT_TRUE(NamedMutex("Velk Dies").AlreadyExists());
    // Forces SIGKILL, number 9, so the exit code is 137. The helper gets no chance to clean up,
    // and the system itself has to release the lock.
    owner->Terminate(true);
    ASSERT_TRUE(owner->Wait(10000));
    EXPECT_EQ(owner->ExitCode(), 128 + 9);
    // Checked only after Wait, when the owner is certainly gone.
    EXPECT_FALSE(NamedMutex("Velk Dies").AlreadyExists());
}

TEST(NamedMutexTest, NamesStayInsideTheRuntimeFolder)
{
    std::string folder = GetUserRuntimeFolder() + "/";
    std::string longName(300, 'n');
    // Path separators, parent steps, non-ASCII text and names above the 255-byte limit must each
    // become one plain file name.
    for (const std::string& name : {std::string("../../etc/passwd"), std::string("Global\\..\\x"), std::string(".."),
                                    std::string("a/b"), std::string("名字"), longName, longName + "x"}) {
        SCOPED_TRACE(name);
        std::string path = NamedMutex::LockPathFor(name);
        ASSERT_EQ(path.compare(0, folder.size(), folder), 0);
        std::string file = path.substr(folder.size());
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_EQ(file.find(".."), std::string::npos);
        EXPECT_LE(file.size(), 255u);
        NamedMutex mutex(name);
        // Proves that the path can really be created and locked, not just that it looks right.
        EXPECT_TRUE(mutex.Owned());
    }
    // Different names never share a lock.
    EXPECT_NE(NamedMutex::LockPathFor("a/b"), NamedMutex::LockPathFor("a_b"));
    // The two names share their first 300 characters, so simply cutting them to length would make
    // them collide.
    EXPECT_NE(NamedMutex::LockPathFor(longName), NamedMutex::LockPathFor(longName + "x"));
}

}  // namespace
