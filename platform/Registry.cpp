#include "platform/Registry.h"

LONG RegCreateKeyEx(HKEY, LPCSTR, HKEY*, DWORD*) { return ERROR_CANTWRITE; }
LONG RegOpenKeyEx(HKEY, LPCSTR, HKEY*) { return ERROR_FILE_NOT_FOUND; }
LONG RegCloseKey(HKEY) { return ERROR_SUCCESS; }
LONG RegSetValueEx(HKEY, LPCSTR, DWORD, const BYTE*, DWORD) { return ERROR_CANTWRITE; }
LONG RegQueryValueEx(HKEY, LPCSTR, DWORD*, BYTE*, DWORD*) { return ERROR_FILE_NOT_FOUND; }
LONG RegEnumKeyEx(HKEY, DWORD, LPSTR, DWORD*) { return ERROR_NO_MORE_ITEMS; }
LONG RegEnumValue(HKEY, DWORD, LPSTR, DWORD*, DWORD*, BYTE*, DWORD*) { return ERROR_NO_MORE_ITEMS; }
LONG RegDeleteValue(HKEY, LPCSTR) { return ERROR_FILE_NOT_FOUND; }
LONG RegDeleteKey(HKEY, LPCSTR) { return ERROR_FILE_NOT_FOUND; }
LONG RegDeleteTree(HKEY, LPCSTR) { return ERROR_FILE_NOT_FOUND; }
bool RegReadString(HKEY, const std::string&, const std::string&, std::string*) { return false; }
bool RegWriteString(HKEY, const std::string&, const std::string&, const std::string&) { return false; }
bool RegReadDword(HKEY, const std::string&, const std::string&, DWORD*) { return false; }
bool RegWriteDword(HKEY, const std::string&, const std::string&, DWORD) { return false; }
std::string RegHivePath(HKEY) { return {}; }
