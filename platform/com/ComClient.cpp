/*
 * Turns a ProgID into a class id and a class id into an object, with the registry naming the
 * module that implements it. CoCreateInstance goes through CoGetClassObject, which reads the
 * module path and has FindOrLoadServer reuse or load the module before its DllGetClassObject is
 * called. Loaded modules sit in one list behind one lock until CoFreeUnusedLibraries drops them.
 * Registration works apart from that list and loads the module only for the length of one call.
 */
#include "platform/com/ComClient.h"

#include "platform/Errors.h"
#include "platform/Module.h"
#include "platform/Registry.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Windows keeps ProgIDs to 39 characters; a backslash would walk into other keys.
constexpr size_t kMaxProgIdLength = 39;

// The name becomes part of a registry path, so this check has to come before any read that uses
// it.
bool ValidProgId(const std::string& progId) {
    if (progId.empty() || progId.size() > kMaxProgIdLength) return false;
    if (progId.front() == '{') return false;  // a class id text, not a ProgID
    for (unsigned char c : progId)
        if (c == '\\' || c == '/' || c < 0x20) return false;
    return true;
}

// Default value of HKCR\path as text. ERROR_FILE_NOT_FOUND when the key or value is missing.
LONG ReadDefault(const std::string& path, std::string* value) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), &key);
    if (rc != static_cast<LONG>(ERROR_SUCCESS)) return rc;
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and only learns the type and size, so a value that isn't
    // text is turned away before its data is read.
    rc = RegQueryValueEx(key, nullptr, &type, nullptr, &size);
    if (rc == static_cast<LONG>(ERROR_SUCCESS) && type != REG_SZ && type != REG_EXPAND_SZ)
        rc = static_cast<LONG>(ERROR_INVALID_DATA);
    if (rc == static_cast<LONG>(ERROR_SUCCESS)) {
        // The extra zero byte ends the text even when the stored data has no terminator; assign
        // then stops at the first zero.
        std::vector<BYTE> data(size + 1, 0);
        rc = RegQueryValueEx(key, nullptr, &type, data.data(), &size);
        if (rc == static_cast<LONG>(ERROR_SUCCESS)) value->assign(reinterpret_cast<const char*>(data.data()));
    }
    RegCloseKey(key);
    return rc;
}

// With no CLSID under "App.Thing" but a CurVer of "App.Thing.2", the second read goes to
// App.Thing.2\CLSID. Only one such hop is made, so a CurVer that leads to another CurVer, or back
// to itself, ends as not found. clsid is written only on success.
HRESULT ClassIdOfProgId(const std::string& progId, CLSID* clsid) {
    std::string text;
    LONG rc = ReadDefault(progId + "\\CLSID", &text);
    if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) {
        // A version-independent ProgID may name its current version only.
        std::string current;
        rc = ReadDefault(progId + "\\CurVer", &current);
        if (rc == static_cast<LONG>(ERROR_SUCCESS)) {
            // This name comes out of the registry and goes into a key path next, so it must meet
            // the same rules as the caller's.
            if (!ValidProgId(current)) return CO_E_CLASSSTRING;
            rc = ReadDefault(current + "\\CLSID", &text);
        }
    }
    // A missing or non-text value means the ProgID isn't properly registered; other errors mean
    // the registry itself couldn't be read.
    if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) || rc == static_cast<LONG>(ERROR_INVALID_DATA))
        return CO_E_CLASSSTRING;
    if (rc != static_cast<LONG>(ERROR_SUCCESS)) return REGDB_E_READREGDB;
    auto parsed = GuidFromString(text);
    if (!parsed) return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return S_OK;
}

struct LoadedServer {
    std::string path;
    ModuleHandle module;
    PFN_DllGetClassObject getClassObject;
    PFN_DllCanUnloadNow canUnloadNow;  // null: never freed
};

// Held across DllGetClassObject too, so a module is never freed under a call into it.
std::recursive_mutex g_serversLock;
std::vector<LoadedServer> g_servers;

// The caller must hold g_serversLock, since the list is searched and extended here. Paths are
// compared as plain text. A failed load adds no entry, so the next request tries again.
HRESULT FindOrLoadServer(const std::string& path, PFN_DllGetClassObject* getClassObject) {
    for (const LoadedServer& server : g_servers)
        if (server.path == path) {
            *getClassObject = server.getClassObject;
            return S_OK;
        }
    ModuleHandle module = LoadModule(path.c_str());
    if (!module) return CO_E_DLLNOTFOUND;
    auto get = reinterpret_cast<PFN_DllGetClassObject>(FindExport(module, "DllGetClassObject"));
    if (!get) {
        FreeModule(module);
        return CO_E_ERRORINDLL;
    }
    auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(FindExport(module, "DllCanUnloadNow"));
    g_servers.push_back({path, module, get, canUnload});
    *getClassObject = get;
    return S_OK;
}

}  // namespace

HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid) {
    if (!progId || !clsid) return E_INVALIDARG;
    std::string name(progId);
    if (!ValidProgId(name)) return CO_E_CLASSSTRING;
    return ClassIdOfProgId(name, clsid);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID iid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // Only this bit counts: CLSCTX_ALL passes because it contains 0x1, while CLSCTX_LOCAL_SERVER
    // alone gives 0x4 & 0x1 = 0 and is refused.
    if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;

    std::string path;
    LONG rc = ReadDefault("CLSID\\" + GuidToString(clsid) + "\\InprocServer32", &path);
    if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) || rc == static_cast<LONG>(ERROR_INVALID_DATA))
        return REGDB_E_CLASSNOTREG;
    if (rc != static_cast<LONG>(ERROR_SUCCESS)) return REGDB_E_READREGDB;
    // Only an absolute path: a bare name would be looked up through the caller's search order.
    if (path.empty() || path.front() != '/') return CO_E_DLLNOTFOUND;

    std::lock_guard<std::recursive_mutex> lock(g_serversLock);
    PFN_DllGetClassObject getClassObject = nullptr;
    HRESULT hr = FindOrLoadServer(path, &getClassObject);
    if (FAILED(hr)) return hr;
    return getClassObject(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // The factory is released under the same lock, so the module can't be freed meanwhile.
    std::lock_guard<std::recursive_mutex> lock(g_serversLock);
    IClassFactory* factory = nullptr;
    // CoGetClassObject locks the same mutex again on this thread, which works only because it is
    // recursive.
    HRESULT hr = CoGetClassObject(clsid, context, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    // Guards the call below against a server that reports success without setting the pointer.
    if (!factory) return E_UNEXPECTED;
    hr = factory->CreateInstance(outer, iid, object);
    factory->Release();
    // Whatever a failing CreateInstance left in the pointer is cleared, so callers see null on
    // failure.
    if (FAILED(hr)) *object = nullptr;
    return hr;
}

void CoFreeUnusedLibraries() {
    std::lock_guard<std::recursive_mutex> lock(g_serversLock);
    for (auto it = g_servers.begin(); it != g_servers.end();) {
        // The test is for S_OK exactly, because a busy module answers S_FALSE, which SUCCEEDED
        // would accept.
        if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
            FreeModule(it->module);
            it = g_servers.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT RegisterServerModule(const std::string& path, bool unregister) {
    // Resolved first, so a bare file name means the file here, never a search-order hit.
    char resolved[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), resolved)) return CO_E_DLLNOTFOUND;
    ModuleHandle module = LoadModule(resolved);
    if (!module) return CO_E_DLLNOTFOUND;
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // The register and unregister entry points have the same signature, so one pointer type serves
    // both.
    auto call = reinterpret_cast<PFN_DllRegisterServer>(FindExport(module, entry));
    HRESULT hr = call ? call() : CO_E_ERRORINDLL;
    // This handle is never put in g_servers, so it has to be given back here whatever the entry
    // point answered.
    FreeModule(module);
    return hr;
}
