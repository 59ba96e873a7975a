#pragma once
// Keeps a test program off the user's real settings: each of HOME, XDG_RUNTIME_DIR,
// XDG_CONFIG_HOME, the machine hive (VELK_HKLM_PATH) and the program's folder (VELK_BIN_DIR) that
// the caller did not give is pointed into a fresh private folder (or, for VELK_BIN_DIR, at the
// build's program folder). What ctest gives is kept as it is. With a folder of its own, the
// program also works in it, as the modules write their logs into the current folder.

#include <string>

class TestSandbox {
public:
    TestSandbox();
    // Removes the folder it made, with everything the tests left in it.
    ~TestSandbox();
    TestSandbox(const TestSandbox&) = delete;
    TestSandbox& operator=(const TestSandbox&) = delete;

    // The folder made for this run; empty when the caller gave every variable.
    const std::string& Root() const { return m_strRoot; }

private:
    // The root folder, made on first need; empty (after a message) when it cannot be made.
    const std::string& MakeRoot();
    // Whether the caller gave the variable a value.
    static bool Given(const char* name);

    std::string m_strRoot;
};
