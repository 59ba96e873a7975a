#pragma once
// Private-profile (INI) files with the Windows profile calls' semantics. Bytes pass through
// untouched (GBK texts stay GBK); section and key names compare with ASCII case folding.

#include "platform/Types.h"

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT def, LPCSTR file);
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNames(LPSTR buf, DWORD size, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR lines, LPCSTR file);
