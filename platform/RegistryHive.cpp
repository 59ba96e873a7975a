/*
 * Keeps one hive's key tree in memory as a parsed copy of its file. Read and Change both take the
 * mutex and go through Refresh, which rebuilds m_root only when the file's bytes differ from
 * m_bytes; Change also holds the file lock from before that reload until after the write. Between
 * calls, m_cached being true means that m_root is what m_bytes parses to. A failed callback, read,
 * parse or write clears it, so the next call starts again from disk.
 */
#include "platform/RegistryHive.h"
#include "platform/AnsiCase.h"
#include "platform/Errors.h"
#include "platform/FileIo.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/SettingsTrust.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

RegNode* RegNode::Child(std::string_view name) const
{
    // The map still owns the node: the pointer dies when the child is removed or Refresh replaces
    // the tree.
    auto it = children.find(AnsiUpperCase(name));
    return it == children.end() ? nullptr : it->second.get();
}

RegNode* RegNode::AddChild(std::string_view name)
{
    // An existing child comes back untouched, so the first spelling stays: adding "Software" and
    // then "SOFTWARE" gives one node named "Software".
    auto& slot = children[AnsiUpperCase(name)];
    if (!slot) {
        slot = std::make_unique<RegNode>();
        slot->name = std::string(name);
    }
    return slot.get();
}

// Destroys the child's whole subtree with it; a caller that must spare subkeys has to look for
// them first.
bool RegNode::RemoveChild(std::string_view name) { return children.erase(AnsiUpperCase(name)) > 0; }

// The pointer goes into the values vector, so adding or erasing a value can invalidate it.
RegValue* RegNode::Value(std::string_view name)
{
    for (RegValue& value : values)
        if (AnsiEqualNoCase(value.name, name))
            return &value;
    return nullptr;
}

namespace {

constexpr std::string_view kMagic = "VELKREG1";

std::string Escape(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "\"";
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes from 0x80 up. Blanks and line breaks
    // are escaped too, so a record stays on one line: a b% becomes "a%20b%25".
    for (unsigned char c : bytes) {
        if (c > 0x20 && c < 0x7F && c != '"' && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    out += '"';
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads one quoted field at the front of text and drops it (and one following blank).
bool TakeField(std::string_view* text, std::string* out)
{
    // Works on a copy, so *text moves only when the whole field was good; *out may hold part of it
    // after a failure.
    std::string_view t = *text;
    if (t.empty() || t.front() != '"')
        return false;
    out->clear();
    size_t i = 1;
    for (; i < t.size() && t[i] != '"'; ++i) {
        char c = t[i];
        if (c == '%') {
            // Both hex digits must lie inside the text before they are read; "%41" then gives 4 *
            // 16 + 1 = 65, 'A'.
            if (i + 2 >= t.size())
                return false;
            int hi = HexDigit(t[i + 1]), lo = HexDigit(t[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            *out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            // Escape never writes such a byte bare, so one here means a damaged file.
            return false;
        } else {
            *out += c;
        }
    }
    if (i >= t.size())
        return false;
    t.remove_prefix(i + 1);
    if (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    *text = t;
    return true;
}

// The root writes K "" first, which gives its own values a key line to belong to. Each key gets a
// line even without values, so empty keys survive a round trip.
void SerializeNode(const RegNode& node, const std::string& path, std::string* out)
{
    *out += "K " + Escape(path) + "\n";
    for (const RegValue& value : node.values)
        *out += "V " + Escape(value.name) + " " + std::to_string(value.type) + " " + Escape(value.data) + "\n";
    for (const auto& [folded, child] : node.children)
        SerializeNode(*child, path.empty() ? child->name : path + "\\" + child->name, out);
}

// Empty when there is no folder to make: for a bare file name, or a file directly under "/".
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

}  // namespace

// On failure *root may be left half-filled, so callers parse into a scratch tree.
bool RegistryHive::Parse(std::string_view bytes, RegNode* root)
{
    *root = RegNode();
    if (bytes.empty())
        return true;  // an empty file holds no keys, and nothing is lost by reading it so
    RegNode* current = nullptr;
    bool first = true;
    while (!bytes.empty()) {
        size_t nl = bytes.find('\n');
        if (nl == std::string_view::npos)
            return false;  // every record ends with a line break: a cut file is corrupt
        std::string_view line = bytes.substr(0, nl);
        bytes.remove_prefix(nl + 1);
        if (first) {
            if (line != kMagic)
                return false;
            first = false;
            continue;
        }
        if (line.substr(0, 2) == "K ") {
            line.remove_prefix(2);
            std::string path;
            if (!TakeField(&line, &path) || !line.empty())
                return false;
            // Each path starts again from the root and makes the parents it lacks, so key lines
            // may come in any order. K "" runs no loop and selects the root itself.
            current = root;
            size_t start = 0;
            while (start < path.size()) {
                size_t sep = AnsiFindChar(path, '\\', start);
                std::string part = path.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
                if (part.empty())
                    return false;
                current = current->AddChild(part);
                start = sep == std::string::npos ? path.size() : sep + 1;
            }
        } else if (line.substr(0, 2) == "V ") {
            line.remove_prefix(2);
            RegValue value;
            // A value before the first key line has no owner, and fails the file.
            if (!current || !TakeField(&line, &value.name))
                return false;
            // One to ten digits: enough for 4294967295, and too few to overflow the 64-bit sum
            // before its range check.
            size_t space = line.find(' ');
            if (space == std::string_view::npos || space == 0 || space > 10)
                return false;
            unsigned long long type = 0;
            for (char c : line.substr(0, space)) {
                if (c < '0' || c > '9')
                    return false;
                type = type * 10 + static_cast<unsigned>(c - '0');
            }
            if (type > 0xFFFFFFFFull)
                return false;
            value.type = static_cast<DWORD>(type);
            line.remove_prefix(space + 1);
            if (!TakeField(&line, &value.data) || !line.empty())
                return false;
            // For a repeated name the last record wins, in the place of the first.
            if (RegValue* existing = current->Value(value.name))
                *existing = std::move(value);
            else
                current->values.push_back(std::move(value));
        } else {
            return false;
        }
    }
    return !first;
}

std::string RegistryHive::Serialize(const RegNode& root)
{
    std::string out(kMagic);
    out += "\n";
    SerializeNode(root, "", &out);
    return out;
}

// The caller must hold m_mutex. Any status but success means m_root must not be used.
LONG RegistryHive::Refresh()
{
    // Compare bytes, not file times: those are coarse, and inode numbers come back.
    std::string bytes;
    DWORD error = ERROR_SUCCESS;
    // Checked before the cache is considered, so a change of owner or mode counts from the next
    // call on.
    if (m_checkTrust && CheckSettingsTrust(m_path) != SettingsTrust::Trusted) {
        m_cached = false;
        return ERROR_ACCESS_DENIED;
    }
    if (!ReadWholeFile(m_path, &bytes, &error)) {
        // A missing file goes on as empty bytes, which parse to an empty tree; other read errors
        // are returned.
        if (error != ERROR_FILE_NOT_FOUND) {
            m_cached = false;
            return error == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
        }
        bytes.clear();
    }
    // Equal bytes are not enough: after a failed Change the file still matches m_bytes, but m_root
    // may hold the abandoned edits.
    if (m_cached && bytes == m_bytes)
        return ERROR_SUCCESS;
    m_cached = false;
    RegNode root;
    if (!Parse(bytes, &root))
        return ERROR_BADDB;
    m_root = std::move(root);
    m_bytes = std::move(bytes);
    m_cached = true;
    return ERROR_SUCCESS;
}

bool RegistryHive::SetAsideIfCorrupt(std::string* asidePath)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_checkTrust && CheckSettingsTrust(m_path) != SettingsTrust::Trusted)
        return false;
    // The lock sits on a separate file because the rename below moves the hive itself away.
    // Holding it from the read to the rename keeps another locker from putting a good file there
    // in between.
    FileLock lock(m_path, FileLock::Scope::LockFileBeside);
    std::string bytes;
    RegNode root;
    if (!lock.Locked() || !ReadWholeFile(m_path, &bytes, nullptr) || Parse(bytes, &root))
        return false;
    char stamp[32];
    const time_t now = time(nullptr);
    struct tm local{};
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Never over an earlier one: each corrupt file is kept.
    std::string aside = m_path + ".corrupt-" + stamp;
    // A second file set aside within the same second gets "-2" after the stamp, the next "-3".
    for (int n = 2; access(aside.c_str(), F_OK) == 0; ++n)
        aside = m_path + ".corrupt-" + stamp + "-" + std::to_string(n);
    if (rename(m_path.c_str(), aside.c_str()) != 0)
        return false;
    m_cached = false;
    if (asidePath)
        *asidePath = aside;
    return true;
}

// fn runs with the mutex held, so it must not call this hive again, nor keep pointers into the
// tree after it returns.
LONG RegistryHive::Read(const std::function<LONG(const RegNode& root)>& fn)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (LONG status = Refresh(); status != ERROR_SUCCESS)
        return status;
    return fn(m_root);
}

LONG RegistryHive::Change(const std::function<LONG(RegNode& root, bool* changed)>& fn)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    std::string folder = FolderOf(m_path);
    // The folder comes before the lock, whose file lies in it. A file mode readable by group or
    // others, such as 0644, gives 0755; 0600 gives 0700.
    if (!folder.empty() && !MakeFolders(folder, (m_fileMode & 0044) ? 0755 : 0700))
        return ERROR_PATH_NOT_FOUND;
    FileLock lock(m_path, FileLock::Scope::LockFileBeside);
    if (!lock.Locked())
        return static_cast<LONG>(lock.Error());
    // Another process may have changed the file since we last read it: read it again.
    LONG status = Refresh();
    if (status == ERROR_SUCCESS) {
        bool changed = false;
        // fn edits m_root in place, so it must set changed whenever it touched the tree: otherwise
        // the edit is not written, yet stays in the cache.
        status = fn(m_root, &changed);
        if (status == ERROR_SUCCESS && changed) {
            DWORD error = ERROR_SUCCESS;
            std::string bytes = Serialize(m_root);
            if (WriteFileAtomically(m_path, bytes, m_fileMode, &error)) {
                // Matches the cache to the new file, which spares the next Refresh a parse.
                m_bytes = std::move(bytes);
            } else {
                m_cached = false;  // the tree in memory is ahead of the file: drop it
                status = error == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
            }
        } else if (status != ERROR_SUCCESS) {
            m_cached = false;  // fn may have stopped half-way
        }
    }
    return status;
}
