#pragma once
// The hall's profile: sections are keys under HKEY_CURRENT_USER\Software\Morlan\VelkClient,
// numbers are REG_DWORD values and texts REG_SZ values, as the application profile keeps them.

#include "platform/Types.h"

#include <string>

inline constexpr char HALL_REGISTRY_KEY[] = "Morlan";
inline constexpr char HALL_APP_NAME[] = "VelkClient";
// "Software\Morlan\VelkClient"
std::string HallProfileRoot();
// "Software\Morlan\VelkClient\<section>"
std::string HallProfileSection(const char* section);

UINT HallGetProfileInt(const char* section, const char* entry, int def);
bool HallWriteProfileInt(const char* section, const char* entry, int value);
std::string HallGetProfileString(const char* section, const char* entry, const char* def = "");
bool HallWriteProfileString(const char* section, const char* entry, const char* value);
