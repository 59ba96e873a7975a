/*
 * Opens the path as given and, if that fails, once more with its GBK bytes converted to UTF-8.
 */
#include "kits/corekit/WinFileInfo.h"

#include "kits/corekit/GbkText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

static bool OpenAsData(const char* path)
{
    // Non-blocking so that a FIFO cannot hang the caller; no controlling terminal.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // A directory can be opened read-only too, so the type is checked, on the open descriptor
    // rather than the path.
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool CWinFileInfo::OpenWinFile(const char* pszFileName)
{
    if (pszFileName == nullptr || pszFileName[0] == '\0') return false;
    if (OpenAsData(pszFileName)) return true;
    bool ascii = true;
    for (const char* p = pszFileName; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) { ascii = false; break; }
    }
    // ASCII bytes are the same in GBK and UTF-8, so a second try would use the same path.
    if (ascii) return false;
    QByteArray utf8 = GbkToQString(pszFileName).toUtf8();
    return std::strcmp(utf8.constData(), pszFileName) != 0 && OpenAsData(utf8.constData());
}
