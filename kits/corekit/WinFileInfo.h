#pragma once
// Checks that an installed program's file is there: it is opened for reading as plain data and
// closed again; nothing is ever executed.

class CWinFileInfo {
public:
    // True when path names a regular file that this user can open for reading. A path in the
    // hall's code page that is not found as given is tried again in UTF-8, the file system's
    // encoding here.
    static bool OpenWinFile(const char* pszFileName);
};
