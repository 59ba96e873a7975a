#pragma once
// The lock count of one server module: live objects, live class factories and LockServer calls.
// The count lives in the static library, so each module that links it keeps its own (modules
// keep the symbol private through their linker version scripts).

#include "platform/Types.h"

class ComModule {
public:
    static LONG Lock();
    static LONG Unlock();
    static LONG GetLockCount();
    // S_OK when nothing holds the module, else S_FALSE: the answer of DllCanUnloadNow.
    static HRESULT CanUnloadNow();
};
