#pragma once
// Objects of a server module. An implementation class T derives from its interfaces (each one
// from IUnknown) and provides
//     void* FindInterface(REFIID iid);   // this seen as that interface (IID_IUnknown included), or null
// The wrappers below add the IUnknown behaviour:
//   ComObject<T>           a stand-alone object with its own reference count;
//   ComAggObject<T>        the inner, non-delegating unknown of an aggregated object: it owns
//                          the count, while the interfaces of T delegate to the outer unknown;
//   CreateComInstance<T>   the creator a class factory calls: aggregation is allowed, and an
//                          aggregated object can only be asked for IID_IUnknown at creation.

#include "platform/com/ComErrors.h"
#include "platform/com/ComModule.h"
#include "platform/com/Unknown.h"

#include <atomic>
#include <new>
#include <utility>

template <class T>
class ComObject final : public T {
public:
    template <class... Args>
    explicit ComObject(Args&&... args) : T(std::forward<Args>(args)...) { ComModule::Lock(); }
    ~ComObject() { ComModule::Unlock(); }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = this->FindInterface(iid);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_refs{0};
};

// The interfaces of T as an aggregate sees them: every IUnknown call goes to the outer object.
template <class T>
class ComContainedObject final : public T {
public:
    explicit ComContainedObject(IUnknown* outer) : m_outer(outer) {}

    HRESULT QueryInterface(REFIID iid, void** object) override { return m_outer->QueryInterface(iid, object); }
    ULONG AddRef() override { return m_outer->AddRef(); }
    ULONG Release() override { return m_outer->Release(); }

private:
    IUnknown* m_outer;  // not counted: the outer object owns us
};

template <class T>
class ComAggObject final : public IUnknown {
public:
    explicit ComAggObject(IUnknown* outer) : m_contained(outer) { ComModule::Lock(); }
    ~ComAggObject() { ComModule::Unlock(); }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *object = m_contained.FindInterface(iid);
        if (!*object) return E_NOINTERFACE;
        m_contained.AddRef();  // counts on the outer object, as every pointer it hands out does
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_refs{0};
    ComContainedObject<T> m_contained;
};

template <class T>
HRESULT CreateComInstance(IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    try {
        if (outer) {
            if (iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
            auto* inner = new (std::nothrow) ComAggObject<T>(outer);
            if (!inner) return E_OUTOFMEMORY;
            inner->AddRef();
            HRESULT hr = inner->QueryInterface(iid, object);
            inner->Release();
            return hr;
        }
        auto* created = new (std::nothrow) ComObject<T>();
        if (!created) return E_OUTOFMEMORY;
        created->AddRef();
        HRESULT hr = created->QueryInterface(iid, object);
        created->Release();  // gone again when the interface was refused
        return hr;
    } catch (...) {
        *object = nullptr;
        return E_FAIL;
    }
}
