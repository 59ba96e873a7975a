// A module with one export, for the loader tests.
#include "platform/Module.h"

extern "C" __attribute__((visibility("default"))) int PlatformTestAnswer(int x) { return x * 2 + 1; }

extern "C" __attribute__((visibility("default"))) const char* PlatformTestModuleFolder()
{
    static std::string folder = GetModuleFolder(reinterpret_cast<const void*>(&PlatformTestAnswer));
    return folder.c_str();
}
