/*
 * Decides whether a settings file may be used, from the owner and mode of the file and of its
 * folder. CheckSettingsTrust runs the check afresh on each call and returns its result; g_reported
 * only limits how often the reporter hears of it. g_lock guards the reporter and that set.
 */
#include "platform/SettingsTrust.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::mutex g_lock;
SettingsTrustReporter g_reporter = nullptr;
std::set<std::pair<std::string, SettingsTrust>>* g_reported = nullptr;  // never freed: used until exit

// Compares with the effective user, whose rights the process uses to open files.
bool OwnerIsTrusted(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }
bool OthersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

SettingsTrust Check(const std::string& path)
{
    std::string target = path;
    struct stat st{};
    if (stat(path.c_str(), &st) == 0) {
        if (!OwnerIsTrusted(st))
            return SettingsTrust::OwnedByOther;
        if (OthersMayWrite(st))
            return SettingsTrust::WritableByOthers;
        // stat has followed any link, so the folder checked must be the one holding the real file,
        // not the link. If realpath fails, the given path's folder is used.
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
            target = resolved;
    }
    // A missing folder holds nothing to trust or refuse.
    if (stat(FolderOf(target).c_str(), &st) != 0)
        return SettingsTrust::Trusted;
    if (!OwnerIsTrusted(st))
        return SettingsTrust::FolderOwnedByOther;
    if (OthersMayWrite(st))
        return SettingsTrust::FolderWritableByOthers;
    return SettingsTrust::Trusted;
}

}  // namespace

SettingsTrust CheckSettingsTrust(const std::string& path)
{
    const SettingsTrust trust = Check(path);
    if (trust == SettingsTrust::Trusted)
        return trust;
    SettingsTrustReporter reporter = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_reported)
            g_reported = new std::set<std::pair<std::string, SettingsTrust>>;
        // emplace succeeds only for a new pair, so the same path with another reason is reported
        // again.
        if (g_reported->emplace(path, trust).second)
            reporter = g_reporter;
    }
    // Called after g_lock is released, so a reporter may itself call into these functions without
    // deadlock.
    if (reporter)
        reporter(path, trust);
    return trust;
}

void SetSettingsTrustReporter(SettingsTrustReporter reporter)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_reporter = reporter;
}
