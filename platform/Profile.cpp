#include "platform/Profile.h"

DWORD GetPrivateProfileString(LPCSTR, LPCSTR, LPCSTR, LPSTR buf, DWORD size, LPCSTR) { if (buf && size) buf[0] = 0; return 0; }
UINT GetPrivateProfileInt(LPCSTR, LPCSTR, INT def, LPCSTR) { return static_cast<UINT>(def); }
DWORD GetPrivateProfileSection(LPCSTR, LPSTR buf, DWORD size, LPCSTR) { if (buf && size) buf[0] = 0; return 0; }
DWORD GetPrivateProfileSectionNames(LPSTR buf, DWORD size, LPCSTR) { if (buf && size) buf[0] = 0; return 0; }
BOOL WritePrivateProfileString(LPCSTR, LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
BOOL WritePrivateProfileSection(LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
