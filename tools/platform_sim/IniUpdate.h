// Writes a few keys into an INI file and keeps every other line as it was: the local run points
// the user's AppConfig.ini at the stand-in this way without losing the user's own settings.
#pragma once

#include <string>
#include <vector>

namespace platform_sim {

struct IniKey {
  std::string section, key, value;
};

// Sets each key (section and key names compared without regard to ASCII case), adding a missing
// key at the end of its section and a missing section at the end of the file. The file is
// written whole under another name and renamed, so a reader never sees half of it. False with a
// message when the file cannot be read or written; it is then left as it was.
bool UpdateIniKeys(const std::string& path, const std::vector<IniKey>& keys, std::string* error);

}  // namespace platform_sim
