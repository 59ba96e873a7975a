#pragma once
// The contract every run-time component meets: the interface base, the version rule and the
// steps of a library's create function.

#include "platform/Guid.h"
#include "platform/Types.h"

#include <new>
#include <utility>

// {92D87E91-5A5B-4A45-8CFD-382FE6B32B0B}
inline constexpr GUID IID_IUnknownEx{0x92D87E91, 0x5A5B, 0x4A45, {0x8C, 0xFD, 0x38, 0x2F, 0xE6, 0xB3, 0x2B, 0x0B}};
inline constexpr DWORD VER_IUnknownEx = 0x01010100;

// Base of every component interface. No reference count: an object is destroyed by exactly one
// Release, after which every pointer to it, through any interface, is dead.
struct IUnknownEx {
    virtual bool IsValid() = 0;
    // Destroys the object when it is valid; true in every case.
    virtual bool Release() = 0;
    // The object seen through the interface asked for, or null.
    virtual void* QueryInterface(const GUID& iid, DWORD version) = 0;

protected:
    // Objects go away through Release only.
    ~IUnknownEx() = default;
};

// A version word reads b3.b2.b1.b0 from the top. A query for version `asked` is answered by an
// interface of version `own` when b3 of asked is 1, b2 equals b3, and b1 does not exceed own's
// b1; b0 is ignored.
constexpr bool VersionAccepted(DWORD asked, DWORD own) {
    const DWORD b3 = (asked >> 24) & 0xFF;
    const DWORD b2 = (asked >> 16) & 0xFF;
    const DWORD b1 = (asked >> 8) & 0xFF;
    return b3 == 1 && b2 == b3 && b1 <= ((own >> 8) & 0xFF);
}

// One test of QueryInterface: the id asked for is this interface's and the version fits.
constexpr bool InterfaceMatches(const GUID& askedIid, DWORD askedVersion, const GUID& iid, DWORD ownVersion) {
    return askedIid == iid && VersionAccepted(askedVersion, ownVersion);
}

// Signature of a library's create function, exported as extern "C" under its plain name.
using ComponentCreateFunction = void* (*)(const GUID* iid, DWORD version);

// The body of a create function: make a new T, ask it for (iid, version), hand that out; on any
// failure destroy what was made and return null. No exception leaves it.
template <class T, class... Args>
void* CreateComponent(const GUID* iid, DWORD version, Args&&... args) noexcept {
    T* object = nullptr;
    try {
        object = new T(std::forward<Args>(args)...);
    } catch (...) {
        return nullptr;  // creation failed
    }
    void* result = nullptr;
    try {
        if (iid != nullptr) result = object->QueryInterface(*iid, version);
    } catch (...) {
        result = nullptr;
    }
    if (result != nullptr) return result;
    // The interface query failed: the object goes away here.
    try {
        delete object;
    } catch (...) {
    }
    return nullptr;
}
