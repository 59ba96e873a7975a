#pragma once
// Keeps a test program off the user's real settings: run by hand, HOME, XDG_RUNTIME_DIR,
// XDG_CONFIG_HOME and the machine hive (VELK_HKLM_PATH) are pointed into a fresh private folder,
// whatever the shell gave, and a missing program folder (VELK_BIN_DIR) at the build's. Under
// ctest, which marks its own sandbox in VELK_TEST_SANDBOX, what it gives is kept and only what is
// missing is filled in. With a folder of its own, the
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
