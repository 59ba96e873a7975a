// The module's four entry points, the only symbols it exports.

#include "platform/com/ClassFactory.h"
#include "velk_comm/CComm.h"
#include "velk_comm/Registration.h"
#include "velk_comm/VelkCommModule.h"

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return GetComClassObject<CCComm>(clsid, CLSID_CCommunication, iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return ComModule::CanUnloadNow(); }

// The module registers the path it was loaded from. When GetModuleFilePath can't find that path it
// returns an empty string, which RegisterCommunicationServer refuses with SELFREG_E_CLASS before
// it touches a key.
extern "C" HRESULT DllRegisterServer() { return RegisterCommunicationServer(GetModuleFilePath()); }

extern "C" HRESULT DllUnregisterServer() { return UnregisterCommunicationServer(); }
