#include "profile_gateway/ProfileGateway.h"

#include "profile_gateway/ResultCache.h"

#include "common/AppConfig.h"

#include <new>

constinit ServiceAddressList g_ServiceAddresses;
constinit CUserWebService* g_pUserWebService = nullptr;
constinit CriticalSection g_csEngineLock;

bool LoadProfileGateway(const std::string& iniPath) {
  CriticalSectionLock lock(g_csEngineLock);
  g_ServiceAddresses = ServiceAddressList{};
  ReadServiceSection(iniPath.c_str(), SECTION_USER_SERVICE, g_ServiceAddresses);
  bool built = true;
  try {
    if (!g_pUserWebService) g_pUserWebService = new CUserWebService(iniPath, g_ServiceAddresses);
  } catch (...) {
    built = false;
  }
  try {
    CreateResultCache();
  } catch (...) {
    built = false;
  }
  return built && g_pUserWebService;
}

void UnloadProfileGateway() {
  CriticalSectionLock lock(g_csEngineLock);
  FreeResultCache();
  delete g_pUserWebService;
  g_pUserWebService = nullptr;
  g_ServiceAddresses = ServiceAddressList{};
}
