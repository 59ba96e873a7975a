#pragma once
// Settings are taken only from their owner: a settings file, and the folder it is in, must
// belong to the user (or to root, for what is installed) and be writable by nobody else, as
// OpenSSH asks of ~/.ssh. Otherwise another user could plant or change what we read.

#include <string>

enum class SettingsTrust {
    Trusted,
    OwnedByOther,          // the file belongs to another user
    WritableByOthers,      // group or others may write the file
    FolderOwnedByOther,    // the folder belongs to another user
    FolderWritableByOthers // group or others may write the folder
};

// Checks the file (when it exists; through a link, the file it names) and its folder. A
// refusal is reported once per file and reason to the reporter, when one is set.
SettingsTrust CheckSettingsTrust(const std::string& path);

// Told of every file refused (once per file and reason). Each module sets its own: it writes
// the module's log line.
using SettingsTrustReporter = void (*)(const std::string& path, SettingsTrust trust);
void SetSettingsTrustReporter(SettingsTrustReporter reporter);
