/*
 * Writes and removes the registry keys through which COM clients find the bridge. Registration
 * writes the class and ProgID keys first and the type library keys second, and a failure in either
 * part runs the full unregistration. Removal counts a missing key as removed, so it also works on
 * a half-written registration. Keys that may hold entries of others are deleted only when nothing
 * else is below them.
 */
#include "velk_comm/Registration.h"

#include "platform/Errors.h"
#include "platform/Module.h"
#include "platform/Registry.h"
#include "platform/Resource.h"
#include "platform/com/ComErrors.h"
#include "velk_comm/ICComm.h"

#include <cstring>

namespace {

const char kClassName[] = "CCommunication Class";
const char kTypeLibName[] = "VelkComm 1.0 Type Library";

std::string ClassKey() { return "CLSID\\" + GuidToString(CLSID_CCommunication); }
std::string TypeLibKey() { return "TypeLib\\" + GuidToString(LIBID_VELKCOMMLib); }

bool Write(const std::string& path, const std::string& value, const char* name = "") {
    return RegWriteString(HKEY_CLASSES_ROOT, path, name, value);
}

// A missing key counts as success, so unregistering twice, or after a registration that stopped
// halfway, is no failure.
bool Gone(LONG rc) { return rc == static_cast<LONG>(ERROR_SUCCESS) || rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND); }

// Removes the key when nothing but what we deleted was below it.
bool DeleteIfEmpty(const std::string& path) {
    // RegDeleteKey refuses a key that still has subkeys with ERROR_ACCESS_DENIED. Here that means
    // another entry lives below it, so the key rightly stays.
    LONG rc = RegDeleteKey(HKEY_CLASSES_ROOT, path.c_str());
    return Gone(rc) || rc == static_cast<LONG>(ERROR_ACCESS_DENIED);
}

// A ProgID key that others put keys under stays, without our class name.
bool UnregisterProgId(const std::string& progId) {
    bool ok = Gone(RegDeleteTree(HKEY_CLASSES_ROOT, (progId + "\\CLSID").c_str()));
    // The delete stands before "&& ok" so that it runs even when the previous one failed.
    ok = Gone(RegDeleteTree(HKEY_CLASSES_ROOT, (progId + "\\CurVer").c_str())) && ok;
    LONG rc = RegDeleteKey(HKEY_CLASSES_ROOT, progId.c_str());
    if (rc == static_cast<LONG>(ERROR_ACCESS_DENIED)) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CLASSES_ROOT, progId.c_str(), &key) == static_cast<LONG>(ERROR_SUCCESS)) {
            // Only the default value, our class name, goes. Its result replaces rc; if the key
            // can't be opened, rc stays ERROR_ACCESS_DENIED and the function reports failure.
            rc = RegDeleteValue(key, nullptr);
            RegCloseKey(key);
        }
    }
    return Gone(rc) && ok;
}

bool RegisterClass(const std::string& modulePath) {
    const std::string clsid = GuidToString(CLSID_CCommunication);
    const std::string key = ClassKey();
    // The class key is written anew, so nothing of an earlier registration lingers.
    if (!Gone(RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str()))) return false;
    // The chain stops at the first failed write and leaves the earlier keys in place;
    // RegisterCommunicationServer cleans them up.
    return Write(VELKCOMM_PROGID, kClassName) && Write(std::string(VELKCOMM_PROGID) + "\\CLSID", clsid) &&
           Write(VELKCOMM_PROGID_INDEPENDENT, kClassName) &&
           Write(std::string(VELKCOMM_PROGID_INDEPENDENT) + "\\CLSID", clsid) &&
           Write(std::string(VELKCOMM_PROGID_INDEPENDENT) + "\\CurVer", VELKCOMM_PROGID) &&
           Write(key, kClassName) && Write(key + "\\ProgID", VELKCOMM_PROGID) &&
           Write(key + "\\VersionIndependentProgID", VELKCOMM_PROGID_INDEPENDENT) &&
           Write(key + "\\InprocServer32", modulePath) &&
           Write(key + "\\InprocServer32", "Apartment", "ThreadingModel") &&
           Write(key + "\\TypeLib", GuidToString(LIBID_VELKCOMMLib));
}

// As the system's type library registration reads the library first, the keys name only a
// module that carries one.
bool HoldsTypeLib(const std::string& modulePath) {
    ModuleHandle module = LoadModule(modulePath.c_str());
    if (!module) return false;
    std::span<const BYTE> library = FindModuleResource(module, "TYPELIB", 1);
    // The span points into the loaded module, so the comparison must come before FreeModule.
    bool ok = library.size() >= 4 && std::memcmp(library.data(), "MSFT", 4) == 0;
    FreeModule(module);
    return ok;
}

bool RegisterTypeLib(const std::string& modulePath) {
    if (!HoldsTypeLib(modulePath)) return false;
    const std::string version = TypeLibKey() + "\\1.0";
    // "/opt/velk/VelkComm.so" gives "/opt/velk/" and then "/opt/velk"; for a module in the root
    // folder the single "/" is kept.
    std::string folder = modulePath.substr(0, modulePath.rfind('/') + 1);
    if (folder.size() > 1) folder.pop_back();
    return Write(version, kTypeLibName) && Write(version + "\\FLAGS", "0") &&
           Write(version + "\\0\\win32", modulePath) && Write(version + "\\HELPDIR", folder);
}

bool UnregisterTypeLib() {
    bool ok = Gone(RegDeleteTree(HKEY_CLASSES_ROOT, (TypeLibKey() + "\\1.0").c_str()));
    return DeleteIfEmpty(TypeLibKey()) && ok;
}

}  // namespace

HRESULT RegisterCommunicationServer(const std::string& modulePath) {
    if (modulePath.empty() || modulePath.front() != '/') return SELFREG_E_CLASS;
    HRESULT hr = S_OK;
    if (!RegisterClass(modulePath))
        hr = SELFREG_E_CLASS;
    else if (!RegisterTypeLib(modulePath))
        hr = SELFREG_E_TYPELIB;
    // The cleanup's own result is dropped so that the caller sees the first error. It also removes
    // an earlier working registration, since the keys are the same.
    if (FAILED(hr)) UnregisterCommunicationServer();
    return hr;
}

HRESULT UnregisterCommunicationServer() {
    bool ok = Gone(RegDeleteTree(HKEY_CLASSES_ROOT, ClassKey().c_str()));
    ok = UnregisterProgId(VELKCOMM_PROGID) && ok;
    ok = UnregisterProgId(VELKCOMM_PROGID_INDEPENDENT) && ok;
    if (!ok) return SELFREG_E_CLASS;
    return UnregisterTypeLib() ? S_OK : SELFREG_E_TYPELIB;
}
