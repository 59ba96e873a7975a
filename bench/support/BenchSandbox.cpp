/*
 * Gives a process a throwaway folder tree and points its environment there. Make picks a unique
 * root, MakeFolders fills it and Enter sets the variables; a child process can use the last two on
 * a root it was given. Only Make stores a root, so the static calls leave nothing for the
 * destructor to delete.
 */
#include "bench/support/BenchSandbox.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

BenchSandbox::~BenchSandbox() {
    if (m_Root.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_Root, ignored);
}

bool BenchSandbox::Make(const char* prefix) {
    std::string folder = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(folder.data())) return false;
    // Stored before MakeFolders runs, so the destructor also removes a tree that was only partly
    // made.
    m_Root = folder;
    if (!MakeFolders(m_Root)) return false;
    Enter(m_Root);
    return true;
}

bool BenchSandbox::MakeFolders(const std::string& root) {
    // An existing folder counts as success: mkdtemp has already made the root when Make calls
    // this.
    if (mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return false;
    for (const char* sub : {"/home", "/run", "/machine"}) {
        if (mkdir((root + sub).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

void BenchSandbox::Enter(const std::string& root) {
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("VELK_HKLM_PATH", (root + "/machine/HKLM.reg").c_str(), 1);
}

void BenchSandbox::Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
