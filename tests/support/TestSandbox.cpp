#include "TestSandbox.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

TestSandbox::TestSandbox() {
    struct Folder {
        const char* name;
        const char* under;  // below the root
    };
    // The layout ctest gives each test program (see velk_add_test).
    static constexpr Folder kFolders[] = {
        {"HOME", "/home"},
        {"XDG_CONFIG_HOME", "/home/.config"},
        {"XDG_RUNTIME_DIR", "/run"},
        {"VELK_HKLM_PATH", "/machine/HKLM.reg"},
        // GoogleTest's TempDir(): settings written there must lie in a folder only we can write.
        {"TEST_TMPDIR", "/tmp/"},
    };
    // ctest (or a sandbox made earlier, for the programs a test starts) marks what it gives. Run by
    // hand, a shell's own HOME and the like are the user's real ones: every one of them is replaced.
    const bool inSandbox = Given("VELK_TEST_SANDBOX");
    const auto keep = [inSandbox](const char* name) { return inSandbox && Given(name); };
    const bool ownHome = !keep("HOME");
    for (const Folder& folder : kFolders) {
        if (keep(folder.name)) continue;
        const std::string& root = MakeRoot();
        if (root.empty()) std::exit(2);  // running on without a sandbox could touch real settings
        ::setenv(folder.name, (root + folder.under).c_str(), 1);
    }
    // A home of our own also gets its own data and cache folders, for Qt and the web engine.
    if (ownHome) {
        for (const auto& [name, under] : {std::pair{"XDG_DATA_HOME", "/home/.local/share"},
                                          std::pair{"XDG_CACHE_HOME", "/home/.cache"},
                                          std::pair{"XDG_STATE_HOME", "/home/.local/state"}})
            if (!keep(name)) ::setenv(name, (m_strRoot + under).c_str(), 1);
    }
    if (!m_strRoot.empty()) ::setenv("VELK_TEST_SANDBOX", m_strRoot.c_str(), 1);
    // Where the build puts the program and the modules it loads.
    if (!Given("VELK_BIN_DIR")) ::setenv("VELK_BIN_DIR", VELK_TEST_BIN_DIR, 1);
    // Test windows are never shown on the user's screen.
    if (!Given("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The modules write their logs into the current folder: keep them in the sandbox too.
    if (!m_strRoot.empty() && ::chdir((m_strRoot + "/work").c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s/work\n", m_strRoot.c_str());
        std::exit(2);
    }
}

TestSandbox::~TestSandbox() {
    if (m_strRoot.empty()) return;
    std::error_code ignored;
    // Tests may leave read-only folders behind; open them so they can be removed.
    for (auto it = fs::recursive_directory_iterator(m_strRoot, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_strRoot, ignored);
}

const std::string& TestSandbox::MakeRoot() {
    if (!m_strRoot.empty()) return m_strRoot;
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "velk-test-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a test sandbox under %s\n", pattern.c_str());
        return m_strRoot;
    }
    for (const char* sub : {"/home/.config", "/run", "/machine", "/tmp", "/work"}) {
        if (!fs::create_directories(pattern + sub, error) && error) {
            std::fprintf(stderr, "cannot make %s%s: %s\n", pattern.c_str(), sub, error.message().c_str());
            fs::remove_all(pattern, error);
            return m_strRoot;
        }
    }
    // The runtime folder must be private, or the platform layer refuses it. The root only lets
    // others pass through, as a test running a second user needs to reach its own folder.
    ::chmod((pattern + "/run").c_str(), 0700);
    ::chmod(pattern.c_str(), 0711);
    m_strRoot = pattern;
    return m_strRoot;
}

bool TestSandbox::Given(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != 0;
}
