/*
 * Keeps the module's count in one atomic, so threads can lock and unlock it concurrently.
 */
#include "platform/com/ComModule.h"

#include <atomic>

namespace {
std::atomic<LONG> g_locks{0};
}

LONG ComModule::Lock() { return ++g_locks; }
LONG ComModule::Unlock() { return --g_locks; }
LONG ComModule::GetLockCount() { return g_locks.load(); }
HRESULT ComModule::CanUnloadNow() { return g_locks.load() == 0 ? S_OK : S_FALSE; }
