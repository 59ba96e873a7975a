/*
 * Wraps the dynamic loader and works out the folders of the program and its modules. Failures in
 * loading, finding and freeing pass through Report, which sets the thread's message, the last
 * error and the caller's error value together. A successful load or lookup goes through it too and
 * clears the message, so GetModuleError must be called before the next such call.
 */
#include "platform/Module.h"
#include "platform/Errors.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A plain buffer, not a std::string: a thread_local with a destructor pins every module that
// touches it until the thread ends, so dlclose could not unload it.
thread_local char t_moduleError[512];

void Report(DWORD* error, DWORD value, std::string text)
{
    // Longer text is cut to 511 characters. The fixed "%s" keeps percent signs in a path from
    // being read as formatting.
    std::snprintf(t_moduleError, sizeof t_moduleError, "%s", text.c_str());
    SetLastError(value);
    if (error)
        *error = value;
}

// The limit applies to each name between slashes, not to the whole path, which LoadModule checks
// separately.
bool ComponentTooLong(const char* path)
{
    size_t run = 0;
    for (const char* p = path; *p; ++p) {
        run = *p == '/' ? 0 : run + 1;
        if (run > NAME_MAX)
            return true;
    }
    return false;
}

// The slash is kept, so "/opt/x/a.so" gives "/opt/x/"; a name without one gives an empty string.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ModuleHandle LoadModule(const char* path, DWORD* error)
{
    if (!path || !*path) {
        Report(error, ERROR_INVALID_PARAMETER, "no module path");
        return nullptr;
    }
    if (std::strlen(path) >= PATH_MAX || ComponentTooLong(path)) {
        Report(error, ERROR_FILENAME_EXCED_RANGE, std::string("module path too long: ") + path);
        return nullptr;
    }
    // A path names a file we can look at first; a bare name goes through the loader's search.
    bool hasFolder = std::strchr(path, '/') != nullptr;
    if (hasFolder) {
        struct stat st{};
        if (stat(path, &st) != 0) {
            int err = errno;
            Report(error, err == ENAMETOOLONG ? ERROR_FILENAME_EXCED_RANGE : ERROR_MOD_NOT_FOUND,
                   std::string(path) + ": " + std::strerror(err));
            return nullptr;
        }
        if (!S_ISREG(st.st_mode)) {
            Report(error, ERROR_BAD_EXE_FORMAT, std::string(path) + ": not a file");
            return nullptr;
        }
    }
    // Clears any earlier loader error, so that the text read after dlopen belongs to this call.
    dlerror();
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        Report(error, ERROR_SUCCESS, {});
        return handle;
    }
    const char* text = dlerror();
    std::string message = text ? text : "cannot load module";
    // dlopen gives only text, so the code is chosen by searching the message. Anything
    // unrecognised counts as a bad module.
    DWORD code = ERROR_BAD_EXE_FORMAT;
    if (message.find("undefined symbol") != std::string::npos)
        code = ERROR_PROC_NOT_FOUND;  // a missing import, as the Windows loader reports it
    else if (message.find("No such file") != std::string::npos)
        code = ERROR_MOD_NOT_FOUND;   // the module itself (bare name) or a library it needs
    Report(error, code, message);
    return nullptr;
}

void* FindExport(ModuleHandle module, const char* name, DWORD* error)
{
    if (!module || !name) {
        Report(error, module ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, "no module or no name");
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(module, name);
    const char* text = dlerror();
    // A symbol whose address is null is reported as missing too, so callers never get nullptr
    // together with success.
    if (!symbol || text) {
        Report(error, ERROR_PROC_NOT_FOUND, text ? text : std::string(name) + ": no such export");
        return nullptr;
    }
    Report(error, ERROR_SUCCESS, {});
    return symbol;
}

bool FreeModule(ModuleHandle module)
{
    if (!module) {
        Report(nullptr, ERROR_INVALID_HANDLE, "no module");
        return false;
    }
    if (dlclose(module) != 0) {
        const char* text = dlerror();
        Report(nullptr, ERROR_INVALID_HANDLE, text ? text : "cannot free module");
        return false;
    }
    return true;
}

std::string GetModuleError() { return t_moduleError; }

std::string GetProgramPath()
{
    char buf[PATH_MAX];
    // readlink doesn't add a terminating null, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string GetProgramFolder() { return FolderOf(GetProgramPath()); }

std::string GetModuleFolder(const void* addressInModule)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (!addressInModule ||
        !dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return {};
    // The program itself has an empty name in the loader's list.
    if (!map->l_name || !*map->l_name)
        return GetProgramFolder();
    // Resolving gives the real folder even when the module was loaded through a link or a relative
    // path. If that fails, the loader's own name is used as it is.
    char resolved[PATH_MAX];
    if (!realpath(map->l_name, resolved))
        return FolderOf(map->l_name);
    return FolderOf(resolved);
}
