/*
 * Checks what TestSandbox does to the environment and the working folder in three situations:
 * nothing given, a shell's own values without the sandbox mark, and a marked environment as ctest
 * gives it. Both are shared by the whole process, so the fixture saves them before each test and
 * restores them after it.
 */
#include "TestSandbox.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {"VELK_TEST_SANDBOX", "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "VELK_HKLM_PATH", "VELK_BIN_DIR",
                              "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "QT_QPA_PLATFORM"};

// Unset and empty read the same, as they do for TestSandbox itself.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Puts the environment and the working folder back as ctest gave them.
class SandboxTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) m_Saved[name] = Env(name);
        m_Folder = fs::current_path();
    }
    void TearDown() override {
        for (const auto& [name, value] : m_Saved) {
            // An empty saved value may mean that the variable was unset, so it is removed rather
            // than set to "".
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        // A sandbox with a folder of its own leaves the process in its work folder, which is gone
        // by now; the next SetUp needs a current folder that exists.
        fs::current_path(m_Folder);
    }

    std::map<std::string, std::string> m_Saved;
    fs::path m_Folder;
};

TEST_F(SandboxTest, RunByHandEverythingPointsIntoAPrivateFolderThatIsRemovedAfter) {
    // This removes the mark as well, so the sandbox keeps nothing.
    for (const char* name : kNames) ::unsetenv(name);
    std::string root;
    {
        TestSandbox sandbox;
        // A copy, as the path is still needed once the sandbox has gone.
        root = sandbox.Root();
        ASSERT_FALSE(root.empty());
        EXPECT_EQ(root + "/home", Env("HOME"));
        EXPECT_EQ(root + "/home/.config", Env("XDG_CONFIG_HOME"));
        EXPECT_EQ(root + "/run", Env("XDG_RUNTIME_DIR"));
        EXPECT_EQ(root + "/machine/HKLM.reg", Env("VELK_HKLM_PATH"));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            EXPECT_EQ(0u, Env(name).rfind(root + "/home/", 0)) << name;
        EXPECT_EQ(m_Saved["VELK_BIN_DIR"], Env("VELK_BIN_DIR"));  // ctest and the build agree
        EXPECT_EQ("offscreen", Env("QT_QPA_PLATFORM"));
        EXPECT_EQ(fs::path(root + "/work"), fs::current_path());
        for (const char* folder : {"/home/.config", "/machine"}) EXPECT_TRUE(fs::is_directory(root + folder)) << folder;
        struct stat st{};
        ASSERT_EQ(0, ::stat((root + "/run").c_str(), &st));
        EXPECT_EQ(0700u, st.st_mode & 0777u);
        // What tests leave behind, read-only folders too, goes with the sandbox.
        fs::create_directories(root + "/home/locked/inner");
        // Without write permission on "locked", "inner" could not be deleted by an ordinary user;
        // the destructor has to give the permission back first.
        fs::permissions(root + "/home/locked", fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(SandboxTest, RunByHandTheShellsOwnFoldersAreReplacedToo) {
    ::unsetenv("VELK_TEST_SANDBOX");
    // With the mark gone, these values count as the user's and must not survive, though each one
    // is set.
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "VELK_HKLM_PATH", "XDG_DATA_HOME"})
        ::setenv(name, "/the/users/own", 1);
    TestSandbox sandbox;
    ASSERT_FALSE(sandbox.Root().empty());
    EXPECT_EQ(sandbox.Root(), Env("VELK_TEST_SANDBOX"));  // what the tests start inherits it
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "VELK_HKLM_PATH", "XDG_DATA_HOME"})
        EXPECT_EQ(0u, Env(name).rfind(sandbox.Root() + "/", 0)) << name;
}

TEST_F(SandboxTest, WhatTheCallerGivesIsKept) {
    // ctest gives every variable: no folder is made and nothing moves.
    TestSandbox sandbox;
    // An empty root shows that MakeRoot() was not needed, which holds only if the caller's
    // environment has the mark and every folder variable.
    EXPECT_TRUE(sandbox.Root().empty());
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "VELK_HKLM_PATH", "VELK_BIN_DIR"})
        EXPECT_EQ(m_Saved[name], Env(name)) << name;
    EXPECT_EQ(m_Folder, fs::current_path());

    // Only what is missing (or empty) is filled in.
    ::setenv("XDG_RUNTIME_DIR", "", 1);
    // The mark is still set, so the one emptied variable is enough to make a root, while the
    // others keep their values.
    TestSandbox partial;
    ASSERT_FALSE(partial.Root().empty());
    EXPECT_EQ(partial.Root() + "/run", Env("XDG_RUNTIME_DIR"));
    EXPECT_EQ(m_Saved["HOME"], Env("HOME"));
    EXPECT_EQ(m_Saved["VELK_HKLM_PATH"], Env("VELK_HKLM_PATH"));
}

}  // namespace
