/*
 * Finds the per-user folders from environment variables with fixed fallbacks, and creates folder
 * chains. An empty string means no usable folder, so callers must test for it before they append a
 * name. The config and runtime lookups ignore a variable that is not an absolute path.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string StripTrailingSlashes(std::string path)
{
    // A lone "/" stays, so the root never becomes an empty path; "/a//" gives "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A folder of ours: a real directory (no link), owned by us, closed to others.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Mode 0700 & 077 is 0 and passes; 0750 leaves 050 and fails.
    return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string GetEnvironmentVariable(const char* name)
{
    if (!name)
        return {};
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string GetUserProfileFolder()
{
    std::string home = GetEnvironmentVariable("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return StripTrailingSlashes(home);
}

std::string GetUserConfigFolder()
{
    std::string config = GetEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.empty() && config.front() == '/')
        return StripTrailingSlashes(config);
    std::string home = GetUserProfileFolder();
    return home.empty() ? std::string() : home + "/.config";
}

std::string GetUserRuntimeFolder()
{
    std::string runtime = GetEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') {
        runtime = StripTrailingSlashes(runtime);
        // An unsuitable folder named by the variable ends the search: /tmp is not tried.
        return IsPrivateFolder(runtime) ? runtime : std::string();
    }
    std::string fallback = "/tmp/velk-" + std::to_string(geteuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else may have made it first: only a folder that is ours and private will do.
    return IsPrivateFolder(fallback) ? fallback : std::string();
}

bool MakeFolders(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    struct stat st{};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Parents come first: for "/a/b/c" with only "/a" present, "/a/b" is made before "c". A slash
    // at position 0 ends the recursion.
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), mode))
        return false;
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
