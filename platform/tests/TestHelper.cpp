// Child process for the platform tests: each mode does one thing another process must do.
//   exit <code>                  exits with the code
//   sleep <ms>                   sleeps, then exits 0
//   cwd <file>                   writes its working folder into the file
//   reg-write <tag> <count>      sets <count> values "<tag>-<i>" under HKCU\Software\Race
//   mutex <name> <ms> [ready]    takes the named mutex, touches ready, holds it for ms;
//                                exit 0 owner, 1 already held, 2 error

#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/Time.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 100;
    std::string mode = argv[1];
    if (mode == "exit" && argc == 3)
        return std::atoi(argv[2]);
    if (mode == "sleep" && argc == 3) {
        Sleep(static_cast<DWORD>(std::atoi(argv[2])));
        return 0;
    }
    if (mode == "cwd" && argc == 3) {
        char buf[4096];
        if (!getcwd(buf, sizeof buf))
            return 2;
        FILE* f = std::fopen(argv[2], "w");
        if (!f)
            return 2;
        std::fputs(buf, f);
        std::fclose(f);
        return 0;
    }
    if (mode == "reg-write" && argc == 4) {
        int count = std::atoi(argv[3]);
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Race", &key) != ERROR_SUCCESS)
            return 2;
        int failures = 0;
        for (int i = 0; i < count; ++i) {
            std::string name = std::string(argv[2]) + "-" + std::to_string(i);
            DWORD value = static_cast<DWORD>(i);
            if (RegSetValueEx(key, name.c_str(), REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) != ERROR_SUCCESS)
                ++failures;
        }
        RegCloseKey(key);
        return failures == 0 ? 0 : 3;
    }
    if (mode == "mutex" && argc >= 4) {
        NamedMutex mutex(argv[2]);
        int result = mutex.AlreadyExists() ? 1 : (mutex.Owned() ? 0 : 2);
        if (argc == 5) {
            FILE* f = std::fopen(argv[4], "w");
            if (f)
                std::fclose(f);
        }
        Sleep(static_cast<DWORD>(std::atoi(argv[3])));
        return result;
    }
    return 100;
}
