#pragma once
// The client side: ProgIDs and class ids resolved through HKEY_CLASSES_ROOT, objects created from
// the registered in-process server module, and registration of a server module (the regsvr32 job).
//
// HKCR\<ProgID>\CLSID            the class id (when absent, HKCR\<ProgID>\CurVer names the
//                                versioned ProgID whose CLSID is used)
// HKCR\CLSID\{id}\InprocServer32 the absolute path of the module
//
// Loaded server modules stay loaded until CoFreeUnusedLibraries finds them unused.

#include "platform/com/ComErrors.h"
#include "platform/com/Unknown.h"

#include <string>

// CO_E_CLASSSTRING when the ProgID is malformed or not registered; REGDB_E_READREGDB when the
// registry can't be read; E_INVALIDARG for null arguments.
HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid);

// The server's class object. REGDB_E_CLASSNOTREG when the class has no in-process server
// registered (or context asks for none); CO_E_DLLNOTFOUND when the registered path is not an
// absolute path to a loadable module; CO_E_ERRORINDLL when the module lacks DllGetClassObject.
// Otherwise whatever the module's DllGetClassObject answers.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID iid, void** object);

// CoGetClassObject for IClassFactory, then IClassFactory::CreateInstance.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Frees every loaded server module whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// Loads the module at path and calls its DllRegisterServer (or DllUnregisterServer).
// CO_E_DLLNOTFOUND when it can't be loaded, CO_E_ERRORINDLL when it lacks the entry point.
HRESULT RegisterServerModule(const std::string& path, bool unregister = false);
