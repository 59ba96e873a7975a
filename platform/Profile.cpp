#include "platform/Profile.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/IniDocument.h"
#include "platform/SettingsTrust.h"

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Read-change-write of one file must not interleave between threads of the process.
std::mutex g_writeLock;

// Copies one text with the value rule: cut to size - 1, always NUL-terminated.
DWORD CopyText(std::string_view text, LPSTR buf, DWORD size)
{
    if (!buf || size == 0)
        return 0;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return static_cast<DWORD>(n);
}

// Copies NUL-separated strings with a final extra NUL. When they don't fit, the last one is cut,
// two NULs end the buffer and the result is size - 2.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buf, DWORD size)
{
    if (!buf || size == 0)
        return 0;
    if (size == 1) {
        buf[0] = '\0';
        return 0;
    }
    std::string joined;
    for (const std::string& item : items) {
        joined += item;
        joined += '\0';
    }
    if (joined.size() + 1 <= size) {
        std::memcpy(buf, joined.data(), joined.size());
        buf[joined.size()] = '\0';
        if (joined.empty() && size >= 2)
            buf[1] = '\0';
        return static_cast<DWORD>(joined.size());
    }
    std::memcpy(buf, joined.data(), size - 2);
    buf[size - 2] = '\0';
    buf[size - 1] = '\0';
    return size - 2;
}

std::string StripQuotes(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string TrimTrailingBlanks(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// What would not read back as the same section or key is refused instead of written.
bool ValidSection(LPCSTR section) { return section && !HasLineBreak(section); }

bool ValidKey(std::string_view key)
{
    std::string_view body = key;
    while (!body.empty() && (body.front() == ' ' || body.front() == '\t'))
        body.remove_prefix(1);
    return !body.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos && body.front() != ';' &&
           body.front() != '[';
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Loads a settings file that its owner alone controls; one that another user could have planted
// or changed reads as empty (ERROR_ACCESS_DENIED).
bool LoadTrusted(LPCSTR file, IniDocument* doc, DWORD* error)
{
    if (CheckSettingsTrust(file) != SettingsTrust::Trusted) {
        if (error)
            *error = ERROR_ACCESS_DENIED;
        return false;
    }
    return IniDocument::Load(file, doc, error);
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file)
{
    if (!buf || size == 0)
        return 0;
    IniDocument doc;
    DWORD error = ERROR_SUCCESS;
    bool loaded = file && LoadTrusted(file, &doc, &error);
    if (!section)
        return CopyList(doc.SectionNames(), buf, size);
    if (!key) {
        std::vector<std::string> names;
        for (auto& entry : doc.Entries(section))
            names.push_back(entry.first);
        return CopyList(names, buf, size);
    }
    std::optional<std::string> value = loaded ? doc.Find(section, key) : std::nullopt;
    if (!value)
        return CopyText(TrimTrailingBlanks(def ? def : ""), buf, size);
    return CopyText(StripQuotes(*value), buf, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT def, LPCSTR file)
{
    if (!section || !key || !file)
        return static_cast<UINT>(def);
    IniDocument doc;
    if (!LoadTrusted(file, &doc, nullptr))
        return static_cast<UINT>(def);
    std::optional<std::string> found = doc.Find(section, key);
    if (!found)
        return static_cast<UINT>(def);
    std::string value = StripQuotes(*found);
    if (value.empty())
        return static_cast<UINT>(def);

    // Leading blanks, a sign, "0x" for hex, then digits up to the first other character; the
    // sum wraps in 32 bits. No digits at all reads as 0.
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    unsigned base = 10;
    if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    UINT result = 0;
    for (; i < value.size(); ++i) {
        char c = value[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        result = result * base + digit;
    }
    return negative ? 0u - result : result;
}

DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file)
{
    if (!buf || size == 0)
        return 0;
    IniDocument doc;
    if (section && file)
        LoadTrusted(file, &doc, nullptr);
    std::vector<std::string> lines;
    if (section)
        for (auto& entry : doc.Entries(section))
            lines.push_back(entry.first + "=" + entry.second);
    return CopyList(lines, buf, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR buf, DWORD size, LPCSTR file)
{
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buf, size, file);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    if (!file || !*file || !ValidSection(section) || (key && !ValidKey(key)) || (value && HasLineBreak(value)))
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(g_writeLock);
    // Another process may write the file too: its change must not be lost under ours.
    FileLock fileLock(file, FileLock::Scope::Folder);
    if (!fileLock.Locked())
        return Fail(fileLock.Error());
    IniDocument doc;
    DWORD error = ERROR_SUCCESS;
    if (!LoadTrusted(file, &doc, &error))
        return Fail(error);
    bool missing = error == ERROR_FILE_NOT_FOUND;
    if (!key) {
        if (missing || !doc.HasSection(section))
            return TRUE;
        doc.DeleteSection(section);
    } else if (!value) {
        if (missing || !doc.Find(section, key))
            return TRUE;
        doc.DeleteKey(section, key);
    } else {
        doc.Set(section, key, value);
    }
    if (!doc.Save(file, &error))
        return Fail(error);
    return TRUE;
}

BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR lines, LPCSTR file)
{
    if (!file || !*file || !ValidSection(section))
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::string> body;
    for (LPCSTR p = lines; p && *p; p += std::strlen(p) + 1) {
        if (HasLineBreak(p))
            return Fail(ERROR_INVALID_PARAMETER);
        body.emplace_back(p);
    }
    std::lock_guard<std::mutex> lock(g_writeLock);
    // Another process may write the file too: its change must not be lost under ours.
    FileLock fileLock(file, FileLock::Scope::Folder);
    if (!fileLock.Locked())
        return Fail(fileLock.Error());
    IniDocument doc;
    DWORD error = ERROR_SUCCESS;
    if (!LoadTrusted(file, &doc, &error))
        return Fail(error);
    if (!lines) {
        if (error == ERROR_FILE_NOT_FOUND || !doc.HasSection(section))
            return TRUE;
        doc.DeleteSection(section);
    } else {
        doc.ReplaceSection(section, body);
    }
    if (!doc.Save(file, &error))
        return Fail(error);
    return TRUE;
}
