#pragma once
// A benchmark's own folder under the temporary folder, for the user's folders (HOME,
// XDG_RUNTIME_DIR, XDG_CONFIG_HOME), the machine hive and whatever the benchmark keeps: never the
// user's real settings. Removed with everything in it when the owner ends.

#include <string>

class BenchSandbox {
public:
    BenchSandbox() = default;
    ~BenchSandbox();
    BenchSandbox(const BenchSandbox&) = delete;
    BenchSandbox& operator=(const BenchSandbox&) = delete;

    // Makes /tmp/<prefix>-XXXXXX with home/, run/ and machine/ in it and enters it. False when
    // the folder cannot be made.
    bool Make(const char* prefix);
    // Makes the folders of a sandbox at root (private to the user, as XDG_RUNTIME_DIR must be),
    // for a child that enters it.
    static bool MakeFolders(const std::string& root);
    // Points the environment at a sandbox made by another process (a child of a benchmark);
    // this one does not remove it.
    static void Enter(const std::string& root);
    // Also shows Qt's windows offscreen.
    static void Offscreen();

    const std::string& Root() const { return m_Root; }

private:
    std::string m_Root;
};
