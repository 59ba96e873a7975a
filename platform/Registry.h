#pragma once
// The registry store: Windows-like calls over one text file per hive.
//   HKEY_CURRENT_USER  -> $VELK_HKCU_PATH, else <config folder>/velk/HKCU.reg
//   HKEY_LOCAL_MACHINE -> $VELK_HKLM_PATH, else /var/lib/velk/HKLM.reg
//   HKEY_CLASSES_ROOT  -> HKEY_LOCAL_MACHINE\Software\Classes (reads and writes)
// Key paths use '\\'; key and value names compare without ASCII case, and keep their case.
// Every change is made under a lock on the hive, on a fresh read, and lands atomically.
// A hive file that can't be parsed is never rewritten: calls on it fail with ERROR_BADDB.
// The per-user hive is refused (ERROR_ACCESS_DENIED) when another user owns it or its folder, or
// when others can write them (platform/SettingsTrust.h).

#include "platform/Errors.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>

struct RegKeyHandle;
using HKEY = RegKeyHandle*;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Creates the key and any missing parents; opens it when it exists.
LONG RegCreateKeyEx(HKEY parent, LPCSTR subKey, HKEY* result, DWORD* disposition = nullptr);
// ERROR_FILE_NOT_FOUND when the key does not exist. A null or empty subKey opens parent again.
LONG RegOpenKeyEx(HKEY parent, LPCSTR subKey, HKEY* result);
LONG RegCloseKey(HKEY key);
// A null or empty name is the key's default value.
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size);
// *size in: buffer bytes, out: value bytes (REG_SZ counts its NUL). Null data asks the size;
// a small buffer gives ERROR_MORE_DATA with the needed size.
LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* type, BYTE* data, DWORD* size);
// *nameSize in: buffer chars, out: name length without the NUL. ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, DWORD* nameSize);
LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegDeleteValue(HKEY key, LPCSTR name);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// Deletes the key with everything below it; a null subKey empties key itself.
LONG RegDeleteTree(HKEY key, LPCSTR subKey);

// Conveniences over the calls above (path relative to root).
bool RegReadString(HKEY root, const std::string& path, const std::string& name, std::string* value);
bool RegWriteString(HKEY root, const std::string& path, const std::string& name, const std::string& value);
bool RegReadDword(HKEY root, const std::string& path, const std::string& name, DWORD* value);
bool RegWriteDword(HKEY root, const std::string& path, const std::string& name, DWORD value);
// The hive file a root maps to (after the environment overrides).
std::string RegHivePath(HKEY root);
// When the hive file cannot be parsed: renames it to "<file>.corrupt-<YYYYMMDD-HHMMSS>" (nothing
// of it is lost) and lets a fresh hive start. True with the new name when that happened.
bool RegSetAsideCorruptHive(HKEY root, std::string* asidePath);
