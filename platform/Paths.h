#pragma once
// The user's folders and the environment.

#include <string>

// $HOME (the user profile folder), without a trailing '/'.
std::string GetUserProfileFolder();
// $XDG_RUNTIME_DIR, else a 0700 /tmp/velk-<uid> made on demand; a folder owned by another user or
// open to others is refused (empty result). No trailing '/'.
std::string GetUserRuntimeFolder();
// $XDG_CONFIG_HOME, else $HOME/.config. No trailing '/'.
std::string GetUserConfigFolder();
// Empty when unset.
std::string GetEnvironmentVariable(const char* name);
// Makes the folder and its parents (mode for the folders made); true when it exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0700);
