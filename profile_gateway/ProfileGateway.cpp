/*
 * Builds the address list, the client made from it and the result cache, and frees them in
 * reverse, both under the engine lock.
 */
#include "profile_gateway/ProfileGateway.h"

#include "profile_gateway/ResultCache.h"

#include "common/AppConfig.h"

#include <new>

constinit ServiceAddressList* g_pServiceAddresses = nullptr;
constinit CUserWebService* g_pUserWebService = nullptr;

CriticalSection& EngineLock() {
  // In the module's own storage, never destroyed: no heap block outlives an unloaded module.
  alignas(CriticalSection) static unsigned char storage[sizeof(CriticalSection)];
  // A static pointer has no destructor to run, so the lock still works while the unload runs from
  // a static destructor.
  static CriticalSection* lock = new (storage) CriticalSection();
  return *lock;
}

bool LoadProfileGateway(const std::string& iniPath) {
  CriticalSectionLock lock(EngineLock());
  bool built = true;
  try {
    if (!g_pServiceAddresses) {
      g_pServiceAddresses = new ServiceAddressList();
      ReadServiceSection(iniPath.c_str(), SECTION_USER_SERVICE, *g_pServiceAddresses);
    }
    if (!g_pUserWebService) g_pUserWebService = new CUserWebService(iniPath, *g_pServiceAddresses);
  } catch (...) {
    built = false;
  }
  // Tried even when the client failed; a throw here makes the result false although the client may
  // exist.
  try {
    CreateResultCache();
  } catch (...) {
    built = false;
  }
  return built && g_pUserWebService;
}

void UnloadProfileGateway() {
  CriticalSectionLock lock(EngineLock());
  FreeResultCache();
  delete g_pUserWebService;
  g_pUserWebService = nullptr;
  delete g_pServiceAddresses;
  g_pServiceAddresses = nullptr;
}
