#pragma once
// One registry hive file: a tree of keys and values, read fresh for every call (parsed again
// only when its bytes changed) and changed under an exclusive lock on "<hive>.lock", so that two
// processes changing it at once lose nothing. File format, one record a line:
//   VELKREG1
//   K "<key path>"
//   V "<value name>" <type> "<data>"
// where every byte outside printable ASCII, and '"' and '%', is written as %XX; values belong to
// the key line above them.

#include "platform/Types.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct RegValue {
    std::string name;
    DWORD type = 0;
    std::string data;
};

struct RegNode {
    std::string name;
    std::map<std::string, std::unique_ptr<RegNode>> children;  // by upper-cased name: Windows' order
    std::vector<RegValue> values;                             // in the order they were made

    RegNode* Child(std::string_view name) const;
    RegNode* AddChild(std::string_view name);
    bool RemoveChild(std::string_view name);
    RegValue* Value(std::string_view name);
};

class RegistryHive {
public:
    // checkTrust: the hive holds a user's settings, and is refused (ERROR_ACCESS_DENIED) when
    // another user owns it or its folder, or others can write them.
    RegistryHive(std::string path, unsigned fileMode, bool checkTrust = false)
        : m_path(std::move(path)), m_fileMode(fileMode), m_checkTrust(checkTrust) {}

    // Calls fn with the current tree. ERROR_BADDB when the file can't be parsed.
    LONG Read(const std::function<LONG(const RegNode& root)>& fn);
    // Calls fn with the current tree under the hive's lock; when fn succeeds and says it changed
    // something, the tree is written back atomically.
    LONG Change(const std::function<LONG(RegNode& root, bool* changed)>& fn);

    // A hive file that cannot be parsed is renamed to "<file>.corrupt-<YYYYMMDD-HHMMSS>" (its
    // bytes kept whole), so that a fresh, empty hive starts in its place. True with the new name
    // when that happened; false when the file parses, is missing, is refused, or cannot be moved.
    bool SetAsideIfCorrupt(std::string* asidePath);

    static bool Parse(std::string_view bytes, RegNode* root);
    static std::string Serialize(const RegNode& root);

private:
    LONG Refresh();

    std::string m_path;
    unsigned m_fileMode;
    bool m_checkTrust;
    std::mutex m_mutex;
    RegNode m_root;
    bool m_cached = false;
    std::string m_bytes;  // the file as last read or written, for the cache
};
