/*
 * Checks the small platform services against real threads, the real clock, the process environment
 * and the machine's network addresses. Thread tests start from a value that would fail the check,
 * or count what several threads did, and join before they read the result. The folder tests change
 * environment variables that the whole process shares, so each puts back the value it saved. Some
 * checks in the runtime folder test need root and are skipped for other users.
 */
#include "platform/CriticalSection.h"
#include "platform/Errors.h"
#include "platform/Event.h"
#include "platform/Network.h"
#include "platform/Paths.h"
#include "platform/Time.h"
#include "TestFolder.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(LastErrorTest, IsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts as a non-zero value, so reading ERROR_SUCCESS proves that the new thread stored its
    // own, still clear, error.
    DWORD seen = 1;
    std::thread([&] { seen = GetLastError(); SetLastError(ERROR_MORE_DATA); }).join();
    EXPECT_EQ(seen, ERROR_SUCCESS);
    // The other thread has set ERROR_MORE_DATA by now; a shared error slot would show that here.
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(CriticalSectionTest, RecursiveAndExclusive)
{
    CriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());  // the owner may enter again
    section.Leave();
    bool otherGot = true;
    // The section was entered twice and left once, so this thread still holds it. The attempt
    // needs another thread, because the owner would be let in again.
    std::thread([&] { otherGot = section.TryEnter(); }).join();
    EXPECT_FALSE(otherGot);
    section.Leave();
    std::thread([&] {
        otherGot = section.TryEnter();
        // Ownership belongs to the thread, so the one that got in must also leave before it ends.
        if (otherGot)
            section.Leave();
    }).join();
    EXPECT_TRUE(otherGot);

    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                // The counter is a plain int, so without the lock two threads could read the same
                // value and lose an increment. Four threads of 10000 rounds must give exactly
                // 40000.
                CriticalSectionLock lock(section);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

TEST(EventTest, ManualResetReleasesAllAndStays)
{
    // The first argument selects manual reset, the second the initial state.
    Event event(true, false);
    EXPECT_FALSE(event.Wait(0));
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(10000))
                ++woken;
        });
    // Some waiters may not have reached Wait yet. They still pass, because the event stays set
    // until Reset.
    event.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_TRUE(event.Wait(0));  // stays set
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
    EXPECT_TRUE(Event(true, true).Wait(0));
}

TEST(EventTest, AutoResetReleasesOneWaiter)
{
    Event event(false, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));  // reset by the release

    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(1000))
                ++woken;
        });
    // Gives both threads time to block first. The count does not depend on it: one Set lets one
    // wait through, and the other gives up after 1000 ms.
    Sleep(50);
    event.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, 1);
    // The released waiter used up the signal, so nothing is left for a later wait.
    EXPECT_FALSE(event.Wait(0));
}

TEST(EventTest, WaitTimesOut)
{
    Event event(true, false);
    DWORD start = GetTickCount();
    EXPECT_FALSE(event.Wait(50));
    // Unsigned subtraction stays right when the count wraps: from 0xFFFFFFF0 to 0x30 is 0x40, or
    // 64 ms.
    EXPECT_GE(GetTickCount() - start, 50u);
}

TEST(TimeTest, TickCountIsMonotonicAndSleepWaits)
{
    DWORD before = GetTickCount();
    Sleep(30);
    DWORD after = GetTickCount();
    EXPECT_GE(after - before, 30u);
    // The 32-bit count is the low part of the 64-bit one, so it wraps as the Windows one does.
    EXPECT_LE(GetTickCount() - static_cast<DWORD>(GetTickCount64()), 1u);
    EXPECT_LE(static_cast<DWORD>(GetTickCount64() - after), 1000u);
}

TEST(TimeTest, FormatLocalTime)
{
    std::string stamp = FormatLocalTime("%Y-%m-%d %H:%M:%S");
    // Ten characters of date, a blank and eight of time make 19, which puts the first colon at
    // index 13.
    ASSERT_EQ(stamp.size(), 19u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[13], ':');
    EXPECT_EQ(FormatLocalTime(nullptr), "");
    EXPECT_EQ(FormatLocalTime("%%").size(), 1u);
    EXPECT_EQ(FormatLocalTime(std::string(1000, 'x').c_str()), std::string(1000, 'x'));  // longer than a start buffer
}

TEST(PathsTest, FoldersFromTheEnvironment)
{
    EXPECT_EQ(GetUserProfileFolder(), GetEnvironmentVariable("HOME"));
    EXPECT_EQ(GetEnvironmentVariable("VELK_SURELY_UNSET_NAME"), "");
    EXPECT_EQ(GetEnvironmentVariable(nullptr), "");

    std::string saved = GetEnvironmentVariable("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", "/somewhere/config/", 1);
    // The trailing slash is dropped, so callers can append "/name" without doubling it.
    EXPECT_EQ(GetUserConfigFolder(), "/somewhere/config");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetUserConfigFolder(), GetUserProfileFolder() + "/.config");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(PathsTest, RuntimeFolderMustBePrivate)
{
    std::string saved = GetEnvironmentVariable("XDG_RUNTIME_DIR");
    // Needs a run where XDG_RUNTIME_DIR names a folder that passes the checks; otherwise the
    // fallback path comes back and this fails.
    EXPECT_EQ(GetUserRuntimeFolder(), saved);

    TestFolder folder;
    std::string open = folder.File("open");
    std::filesystem::create_directory(open);
    // Set explicitly, since the mode of a newly created folder depends on the umask.
    chmod(open.c_str(), 0755);
    setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    EXPECT_EQ(GetUserRuntimeFolder(), "");  // others could reach it
    chmod(open.c_str(), 0700);
    EXPECT_EQ(GetUserRuntimeFolder(), open);

    // Without the variable: /tmp/velk-<uid>, ours and 0700.
    unsetenv("XDG_RUNTIME_DIR");
    std::string fallback = GetUserRuntimeFolder();
    EXPECT_EQ(fallback, "/tmp/velk-" + std::to_string(geteuid()));
    struct stat st{};
    // lstat describes the path itself, so a link placed there would not pass with its target's
    // mode and owner.
    ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    if (geteuid() == 0) {
        // Only root can give the folder away. Its mode is still 0700, so the refusal below can
        // come only from the owner.
        ASSERT_EQ(chown(open.c_str(), 65534, 65534), 0);  // another user's folder
        setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
        EXPECT_EQ(GetUserRuntimeFolder(), "");
    }
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(NetworkTest, LoopbackComesLast)
{
    std::vector<LocalAddress> addresses = GetLocalIPv4Addresses();
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses.back().ipv4, "127.0.0.1");
    bool seenLoopback = false;
    for (const LocalAddress& a : addresses) {
        EXPECT_FALSE(a.adapter.empty());
        bool loopback = a.ipv4.rfind("127.", 0) == 0;
        // Fails on an ordinary address listed after a loopback one, which the check of the last
        // entry alone would miss.
        EXPECT_FALSE(seenLoopback && !loopback) << a.adapter;
        seenLoopback = seenLoopback || loopback;
    }
}

}  // namespace
