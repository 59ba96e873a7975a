// A one-class in-process server: a counter. DllRegisterServer leaves a mark the tests look for.

#include "platform/Registry.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComErrors.h"
#include "platform/com/tests/TestCounter.h"

namespace {

// FindInterface answers both IID_IUnknown and IID_ITestCounter with the same pointer, taken
// through ITestCounter, which derives from IUnknown. Other ids get null.
class TestCounter : public ITestCounter {
public:
    void* FindInterface(REFIID iid) {
        if (iid == IID_IUnknown || iid == IID_ITestCounter) return static_cast<ITestCounter*>(this);
        return nullptr;
    }
    HRESULT Add(int amount, int* total) override {
        // Checked before the addition, so a refused call leaves m_total as it was.
        if (!total) return E_POINTER;
        m_total += amount;
        *total = m_total;
        return S_OK;
    }

private:
    int m_total = 0;
};

const char kMarkKey[] = "ComTest.Registered";

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return GetComClassObject<TestCounter>(clsid, CLSID_TestCounter, iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return ComModule::CanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() {
    // The mark is the default value of the key, as the value name is empty.
    return RegWriteString(HKEY_CLASSES_ROOT, kMarkKey, "", "yes") ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT DllUnregisterServer() {
    LONG rc = RegDeleteTree(HKEY_CLASSES_ROOT, kMarkKey);
    // A key that is already gone counts as success, so unregistering twice gives S_OK both times.
    return rc == 0 || rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? S_OK : SELFREG_E_CLASS;
}
