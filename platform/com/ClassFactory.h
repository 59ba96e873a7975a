/*
 * Creates a reference-counted factory on the heap, hands it out through QueryInterface, and lets
 * it pass each creation request on to CreateComInstance. A factory holds the module's lock count
 * from constructor to destructor, so the module reports itself busy as long as one exists.
 */
#pragma once
// The class factory of one creatable class T (see ComObject.h for what T provides), and the
// body of DllGetClassObject for a module with that one class.

#include "platform/com/ComObject.h"

template <class T>
class ComClassFactory final : public IClassFactory {
public:
    ComClassFactory() { ComModule::Lock(); }
    ~ComClassFactory() { ComModule::Unlock(); }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // Kept in a local because m_refs is gone once the object has deleted itself.
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        return CreateComInstance<T>(outer, iid, object);
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock)
            ComModule::Lock();
        else
            ComModule::Unlock();
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{0};
};

template <class T>
HRESULT GetComClassObject(REFCLSID asked, REFCLSID own, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (asked != own) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ComClassFactory<T>();
    if (!factory) return E_OUTOFMEMORY;
    // The count starts at 0, so this temporary reference carries the factory through
    // QueryInterface. On success the count goes 1, 2, 1 and the caller owns what is left; on
    // refusal Release takes it from 1 to 0 and deletes the factory.
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}
