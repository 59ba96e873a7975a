#include "velk_comm/VelkCommModule.h"

#include "velk_comm/DebugOutput.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

// Defined in this order: the entry object below is built last and destroyed first, and the
// loader's destructor then releases the engine and frees Pipekit.
CNamedPipeClientEngineHelper g_NamedPipeClientHelper;
char g_szModuleFolder[260] = {};
CriticalSection g_ExchangeLock;

std::string GetModuleFilePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&GetModuleFilePath), &info) == 0 || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved)) return {};
    return resolved;
}

bool LoadPipeClientEngine() {
    if (g_NamedPipeClientHelper.m_pInterface) return true;
    // Only from our own folder: the design application's search order must never pick the
    // pipe client library.
    g_NamedPipeClientHelper.SetModulePath(g_szModuleFolder);
    if (g_NamedPipeClientHelper.CreateInstance()) return true;
    DebugOutput("第一次加载失败");
    DebugOutput(g_NamedPipeClientHelper.m_szErrorText);
    return false;
}

namespace {

// Process attach and detach of the module.
struct ModuleEntry {
    ModuleEntry() {
        std::string path = GetModuleFilePath();
        size_t slash = path.rfind('/');
        // A path that does not fit is left out, never cut into another folder.
        if (slash != std::string::npos && path.size() < sizeof(g_szModuleFolder)) {
            std::memcpy(g_szModuleFolder, path.data(), slash + 1);
            g_szModuleFolder[slash + 1] = 0;
        }
        if (!LoadPipeClientEngine()) DebugOutput("管道客户端引擎创建失败！");
    }
};

ModuleEntry g_moduleEntry;

}  // namespace
