/*
 * Stores the hall's settings as registry values of the current user, one key per section, with the
 * caller's default standing in when a read fails.
 */
#include "hall/program/HallProfile.h"

#include "platform/Registry.h"

std::string HallProfileRoot() { return std::string("Software\\") + HALL_REGISTRY_KEY + "\\" + HALL_APP_NAME; }

// A null section gives the root followed by a backslash.
std::string HallProfileSection(const char* section) { return HallProfileRoot() + "\\" + (section != nullptr ? section : ""); }

UINT HallGetProfileInt(const char* section, const char* entry, int def) {
    DWORD value = 0;
    if (RegReadDword(HKEY_CURRENT_USER, HallProfileSection(section), entry, &value)) return value;
    return static_cast<UINT>(def);
}

bool HallWriteProfileInt(const char* section, const char* entry, int value) {
    // A negative number survives as its bit pattern: -1 is stored as 0xFFFFFFFF and read back as
    // 4294967295, which the caller must cast to int.
    return RegWriteDword(HKEY_CURRENT_USER, HallProfileSection(section), entry, static_cast<DWORD>(value));
}

std::string HallGetProfileString(const char* section, const char* entry, const char* def) {
    std::string value;
    if (RegReadString(HKEY_CURRENT_USER, HallProfileSection(section), entry, &value)) return value;
    return def != nullptr ? def : "";
}

bool HallWriteProfileString(const char* section, const char* entry, const char* value) {
    return RegWriteString(HKEY_CURRENT_USER, HallProfileSection(section), entry, value != nullptr ? value : "");
}
