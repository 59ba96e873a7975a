/*
 * Offers the Windows registry calls on top of hive files, one for the user and one for the
 * machine, with HKEY_CLASSES_ROOT mapped into the machine hive. A handle stores a root and a path
 * instead of a node pointer. Calls on a key therefore resolve the handle, fetch the cached hive,
 * and walk the tree anew inside the hive's Read or Change callback. A key deleted through one
 * handle is thus noticed by the others. g_lock guards the handle set and the hive map, and is
 * released before a Read or Change begins.
 */
#include "platform/Registry.h"
#include "platform/AnsiCase.h"
#include "platform/Paths.h"
#include "platform/RegistryHive.h"

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

// What an opened HKEY points to. Since it names a key by path, a handle whose key was deleted
// works again if a key is created at the same path.
struct RegKeyHandle {
    HKEY root;         // HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
    std::string path;  // from the hive's root, '\\'-separated
};

namespace {

std::mutex g_lock;
// The open handles. A key is looked up here before it is dereferenced, so one that is not listed
// is refused instead of read.
std::set<RegKeyHandle*> g_handles;
// Hives by file path, built on first use and not removed here. The unique_ptr keeps a hive's
// address fixed while the map grows, so HiveFor can return a plain pointer that is used after
// g_lock is released.
std::unordered_map<std::string, std::unique_ptr<RegistryHive>> g_hives;

const char kClassesPath[] = "Software\\Classes";

bool IsPredefined(HKEY key)
{
    return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT;
}

// Where a handle points: its hive root and path. False for a handle that is not open.
bool Resolve(HKEY key, HKEY* root, std::string* path)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        *root = key;
        path->clear();
        return true;
    }
    if (key == HKEY_CLASSES_ROOT) {
        *root = HKEY_LOCAL_MACHINE;
        *path = kClassesPath;
        return true;
    }
    // The lock is held until root and path are copied out; otherwise a RegCloseKey in another
    // thread could free the handle halfway.
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_handles.count(key))
        return false;
    *root = key->root;
    *path = key->path;
    return true;
}

RegistryHive* HiveFor(HKEY root)
{
    // The path is worked out on each call, so a changed environment variable leads to a different
    // hive from then on.
    std::string path = RegHivePath(root);
    if (path.empty())
        return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    auto& hive = g_hives[path];
    if (!hive)
        hive = std::make_unique<RegistryHive>(path, root == HKEY_CURRENT_USER ? 0600 : 0644, root == HKEY_CURRENT_USER);
    return hive.get();
}

std::vector<std::string> SplitPath(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t sep = AnsiFindChar(path, '\\', start);
        if (sep == std::string_view::npos)
            sep = path.size();
        // Empty parts are dropped, so "\A\\B" gives "A" and "B", and an empty path gives no parts
        // at all.
        if (sep > start)
            parts.emplace_back(path.substr(start, sep - start));
        start = sep + 1;
    }
    return parts;
}

// Appends subKey to an already normalized base, cleaning up its separators: "A" with "\B\\C" gives
// "A\B\C". A null or empty subKey gives the base itself.
std::string JoinPath(const std::string& base, LPCSTR subKey)
{
    std::string path = base;
    for (const std::string& part : SplitPath(subKey ? subKey : "")) {
        if (!path.empty())
            path += '\\';
        path += part;
    }
    return path;
}

// Walks down from the root one part at a time; an empty path gives the root node. The const_cast
// lets Read and Change share this lookup, so code running under Read must not modify the node it
// gets.
RegNode* FindNode(const RegNode& root, const std::string& path)
{
    RegNode* node = const_cast<RegNode*>(&root);
    for (const std::string& part : SplitPath(path)) {
        node = node->Child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// The open key's node, or why it is gone.
LONG OpenNode(const RegNode& root, HKEY key, const std::string& path, RegNode** node)
{
    *node = FindNode(root, path);
    if (*node)
        return ERROR_SUCCESS;
    // A predefined key was not opened through a handle, so a missing node means it was not created
    // yet, as can happen with HKEY_CLASSES_ROOT. For an opened handle the node did exist, so it
    // must have been deleted.
    return IsPredefined(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

// The caller owns the result and gives it back with RegCloseKey, which frees it.
HKEY NewHandle(HKEY root, std::string path)
{
    auto* handle = new RegKeyHandle{root, std::move(path)};
    std::lock_guard<std::mutex> guard(g_lock);
    g_handles.insert(handle);
    return handle;
}

// Copies a name with the enumeration rule: *size in chars of room, out the length.
LONG CopyName(const std::string& name, LPSTR buf, DWORD* size)
{
    if (!buf || !size)
        return ERROR_INVALID_PARAMETER;
    // Room must include the terminator, but the length handed back does not: "abc" needs *size of
    // at least 4 and returns 3. On ERROR_MORE_DATA *size stays as it was, unlike in CopyData.
    if (name.size() + 1 > *size)
        return ERROR_MORE_DATA;
    std::memcpy(buf, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Serves three kinds of request: without size just the type is given, without data the needed
// size, and with both the bytes. When the buffer is too small, *size gets the needed count and the
// type is already written, so the caller can allocate and retry.
LONG CopyData(const RegValue& value, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = value.type;
    if (!size)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(value.data.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

}  // namespace

std::string RegHivePath(HKEY root)
{
    // An empty variable counts as unset. The user's path can come out empty when no config folder
    // is known, and HiveFor then gives no hive.
    if (root == HKEY_CURRENT_USER) {
        std::string path = GetEnvironmentVariable("VELK_HKCU_PATH");
        if (!path.empty())
            return path;
        std::string config = GetUserConfigFolder();
        return config.empty() ? std::string() : config + "/velk/HKCU.reg";
    }
    if (root == HKEY_LOCAL_MACHINE || root == HKEY_CLASSES_ROOT) {
        std::string path = GetEnvironmentVariable("VELK_HKLM_PATH");
        return path.empty() ? std::string("/var/lib/velk/HKLM.reg") : path;
    }
    return {};
}

bool RegSetAsideCorruptHive(HKEY root, std::string* asidePath)
{
    RegistryHive* hive = HiveFor(root);
    return hive && hive->SetAsideIfCorrupt(asidePath);
}

LONG RegCreateKeyEx(HKEY parent, LPCSTR subKey, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    HKEY root;
    std::string base;
    if (!Resolve(parent, &root, &base))
        return ERROR_INVALID_HANDLE;
    RegistryHive* hive = HiveFor(root);
    if (!hive)
        return ERROR_PATH_NOT_FOUND;
    std::string path = JoinPath(base, subKey);
    bool created = false;
    // Check and creation happen in one Change callback, and the handle is made only after it
    // succeeds, so on failure *result stays null.
    LONG status = hive->Change([&](RegNode& tree, bool* changed) -> LONG {
        RegNode* node = FindNode(tree, base);
        // A handle to a deleted key must not bring that key back as a side effect. Predefined keys
        // are exempt because the walk below may have to build Software\Classes first.
        if (!node && !IsPredefined(parent))
            return ERROR_KEY_DELETED;
        // The walk restarts at the root since path already includes base. With HKEY_CLASSES_ROOT
        // and "App" it visits Software, Classes and App, adding whichever is missing.
        node = &tree;
        for (const std::string& part : SplitPath(path)) {
            RegNode* child = node->Child(part);
            if (!child) {
                child = node->AddChild(part);
                // One new level is enough: nothing can exist below a key that was just added, so
                // the last key is new as well.
                created = true;
            }
            node = child;
        }
        *changed = created;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(root, path);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY parent, LPCSTR subKey, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    HKEY root;
    std::string base;
    if (!Resolve(parent, &root, &base))
        return ERROR_INVALID_HANDLE;
    RegistryHive* hive = HiveFor(root);
    if (!hive)
        return ERROR_FILE_NOT_FOUND;
    std::string path = JoinPath(base, subKey);
    LONG status = hive->Read([&](const RegNode& tree) -> LONG {
        // The base is tested on its own so that a deleted parent key is told apart from a subkey
        // that does not exist.
        if (!FindNode(tree, base))
            return IsPredefined(parent) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        return FindNode(tree, path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (status == ERROR_SUCCESS)
        *result = NewHandle(root, path);
    return status;
}

LONG RegCloseKey(HKEY key)
{
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> guard(g_lock);
    // Leaving the set comes before the delete, under the same lock, so closing a handle twice in a
    // row gives an error and not a second delete.
    if (!g_handles.erase(key))
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    HKEY root;
    std::string path;
    if (!Resolve(key, &root, &path))
        return ERROR_INVALID_HANDLE;
    RegistryHive* hive = HiveFor(root);
    if (!hive)
        return ERROR_PATH_NOT_FOUND;
    std::string valueName = name ? name : "";
    // Null data gets this far only with size 0, and stores an empty value.
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    return hive->Change([&](RegNode& tree, bool* changed) -> LONG {
        RegNode* node = FindNode(tree, path);
        if (!node) {
            // The two hive roots have an empty path and are always found, so a missing node means
            // a deleted key or an HKEY_CLASSES_ROOT not yet created. The latter is built here,
            // reusing Software if present.
            if (key != HKEY_CLASSES_ROOT)
                return ERROR_KEY_DELETED;
            node = FindNode(tree, "Software");
            node = (node ? node : tree.AddChild("Software"))->AddChild("Classes");
        }
        // The comparison has to come before the assignments, which overwrite the old type and move
        // bytes away. Writing identical content reports no change.
        if (RegValue* existing = node->Value(valueName)) {
            *changed = existing->type != type || existing->data != bytes;
            existing->type = type;
            existing->data = std::move(bytes);
        } else {
            node->values.push_back(RegValue{valueName, type, std::move(bytes)});
            *changed = true;
        }
        return ERROR_SUCCESS;
    });
}

namespace {

// Runs fn on the open key's node under the hive's read lock; `missing` is the answer when the
// hive or the key is not there.
LONG WithNode(HKEY key, LONG missing, const std::function<LONG(RegNode& node)>& fn)
{
    HKEY root;
    std::string path;
    if (!Resolve(key, &root, &path))
        return ERROR_INVALID_HANDLE;
    RegistryHive* hive = HiveFor(root);
    if (!hive)
        return missing;
    return hive->Read([&](const RegNode& tree) -> LONG {
        RegNode* node = nullptr;
        // Only ERROR_FILE_NOT_FOUND is replaced, so ERROR_KEY_DELETED still reaches the caller.
        // Listing an HKEY_CLASSES_ROOT that was not created yet simply ends with
        // ERROR_NO_MORE_ITEMS.
        if (LONG status = OpenNode(tree, key, path, &node); status != ERROR_SUCCESS)
            return status == ERROR_FILE_NOT_FOUND ? missing : status;
        return fn(*node);
    });
}

// Runs fn on the open key's node under the hive's write lock.
LONG WithNodeToChange(HKEY key, const std::function<LONG(RegNode& node, bool* changed)>& fn)
{
    HKEY root;
    std::string path;
    if (!Resolve(key, &root, &path))
        return ERROR_INVALID_HANDLE;
    RegistryHive* hive = HiveFor(root);
    if (!hive)
        return ERROR_FILE_NOT_FOUND;
    return hive->Change([&](RegNode& tree, bool* changed) -> LONG {
        RegNode* node = nullptr;
        // Nothing is created here: a missing key ends the call before fn runs.
        if (LONG status = OpenNode(tree, key, path, &node); status != ERROR_SUCCESS)
            return status;
        return fn(*node, changed);
    });
}

}  // namespace

LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* type, BYTE* data, DWORD* size)
{
    const std::string valueName = name ? name : "";
    return WithNode(key, ERROR_FILE_NOT_FOUND, [&](RegNode& node) -> LONG {
        const RegValue* value = node.Value(valueName);
        return value ? CopyData(*value, type, data, size) : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, DWORD* nameSize)
{
    return WithNode(key, ERROR_NO_MORE_ITEMS, [&](RegNode& node) -> LONG {
        // The index counts the children as they are now, and no state is kept between calls.
        // Deleting the child at index 0 moves the next one into its place, so going on with index
        // 1 would skip it.
        if (index >= node.children.size())
            return ERROR_NO_MORE_ITEMS;
        auto it = node.children.begin();
        std::advance(it, index);
        return CopyName(it->second->name, name, nameSize);
    });
}

LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* dataSize)
{
    return WithNode(key, ERROR_NO_MORE_ITEMS, [&](RegNode& node) -> LONG {
        if (index >= node.values.size())
            return ERROR_NO_MORE_ITEMS;
        const RegValue& value = node.values[index];
        // The name is copied first, so if the data does not fit, *nameSize already holds the
        // length without terminator. A caller must reset it to the full room before retrying.
        if (LONG status = CopyName(value.name, name, nameSize); status != ERROR_SUCCESS)
            return status;
        return CopyData(value, type, data, dataSize);
    });
}

LONG RegDeleteValue(HKEY key, LPCSTR name)
{
    const std::string valueName = name ? name : "";
    return WithNodeToChange(key, [&](RegNode& node, bool* changed) -> LONG {
        for (auto it = node.values.begin(); it != node.values.end(); ++it) {
            // Erasing invalidates the iterator, so the loop is left at once.
            if (AnsiEqualNoCase(it->name, valueName)) {
                node.values.erase(it);
                *changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

namespace {

LONG DeleteKeyImpl(HKEY key, LPCSTR subKey, bool tree)
{
    HKEY root;
    std::string base;
    if (!Resolve(key, &root, &base))
        return ERROR_INVALID_HANDLE;
    RegistryHive* hive = HiveFor(root);
    if (!hive)
        return ERROR_FILE_NOT_FOUND;
    std::string path = JoinPath(base, subKey);
    bool emptyOnly = tree && !subKey;  // RegDeleteTree(key, nullptr) empties key itself
    return hive->Change([&](RegNode& rootNode, bool* changed) -> LONG {
        RegNode* baseNode = nullptr;
        if (LONG status = OpenNode(rootNode, key, base, &baseNode); status != ERROR_SUCCESS)
            return status;
        RegNode* node = FindNode(rootNode, path);
        if (!node)
            return ERROR_FILE_NOT_FOUND;
        // The node itself stays, so the handle remains usable. An empty string is not the same as
        // null here: RegDeleteTree(key, "") goes on below and removes the key too.
        if (emptyOnly) {
            *changed = !node->children.empty() || !node->values.empty();
            node->children.clear();
            node->values.clear();
            return ERROR_SUCCESS;
        }
        // Software\Classes has two parts, so HKEY_CLASSES_ROOT with an empty subKey is refused,
        // while "App" makes three and passes.
        std::vector<std::string> parts = SplitPath(path);
        // A hive root and HKEY_CLASSES_ROOT itself are never deleted.
        if (parts.empty() || (key == HKEY_CLASSES_ROOT && parts.size() <= 2))
            return ERROR_ACCESS_DENIED;
        if (!tree && !node->children.empty())
            return ERROR_ACCESS_DENIED;
        std::string last = parts.back();
        parts.pop_back();
        std::string parentPath;
        for (const std::string& part : parts)
            parentPath += (parentPath.empty() ? "" : "\\") + part;
        // For "A\B\C" this removes "C" from "A\B"; for a single part the parent path is empty and
        // means the root. The lookup cannot fail, because the node was found beneath this parent
        // in the same callback.
        FindNode(rootNode, parentPath)->RemoveChild(last);
        *changed = true;
        return ERROR_SUCCESS;
    });
}

}  // namespace

LONG RegDeleteKey(HKEY key, LPCSTR subKey)
{
    // An empty string is let through and means the key itself, which goes if it has no subkeys.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return DeleteKeyImpl(key, subKey, false);
}

LONG RegDeleteTree(HKEY key, LPCSTR subKey) { return DeleteKeyImpl(key, subKey, true); }

bool RegReadString(HKEY root, const std::string& path, const std::string& name, std::string* value)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // The first query learns type and size, the second fetches the bytes. Should the value grow in
    // between, the second fails and so does the call; if it shrinks, the resize below drops the
    // surplus.
    bool ok = RegQueryValueEx(key, name.c_str(), &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    std::string data(size, '\0');
    ok = ok && RegQueryValueEx(key, name.c_str(), &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok)
        return false;
    data.resize(size);
    // Stored strings normally carry their terminator, so the text is cut at the first NUL; without
    // one all bytes count.
    size_t nul = data.find('\0');
    *value = nul == std::string::npos ? data : data.substr(0, nul);
    return true;
}

bool RegWriteString(HKEY root, const std::string& path, const std::string& name, const std::string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, path.c_str(), &key) != ERROR_SUCCESS)
        return false;
    // The terminator is stored too: "ab" takes 3 bytes.
    LONG status = RegSetValueEx(key, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    // When the value could not be written, a key created above stays.
    return status == ERROR_SUCCESS;
}

bool RegReadDword(HKEY root, const std::string& path, const std::string& name, DWORD* value)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, data = 0, size = sizeof data;
    LONG status = RegQueryValueEx(key, name.c_str(), &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    // A longer value already fails the query with ERROR_MORE_DATA; a shorter one is copied without
    // error, so the size check has to catch it.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data)
        return false;
    *value = data;
    return true;
}

bool RegWriteDword(HKEY root, const std::string& path, const std::string& name, DWORD value)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, path.c_str(), &key) != ERROR_SUCCESS)
        return false;
    // The bytes are stored in the machine's own order, and RegReadDword copies them back the same
    // way.
    LONG status = RegSetValueEx(key, name.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}
