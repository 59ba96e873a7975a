/*
 * Keeps one heap object per kind of engine result; no lock is taken here, so load and unload hold
 * the engine lock around the calls.
 */
#include "profile_gateway/ResultCache.h"

tagUserInfo* g_pUserInfo = nullptr;
std::vector<tagServiceInfo>* g_pServiceInfoArray = nullptr;
tagClientVersion* g_pClientVersion = nullptr;
std::vector<tagAppVersion>* g_pAppVersionArray = nullptr;
tagAppVersion* g_pAppVersion = nullptr;

// If an allocation throws, the objects already made stay and a later call makes the rest.
void CreateResultCache() {
  if (!g_pUserInfo) g_pUserInfo = new tagUserInfo();
  if (!g_pServiceInfoArray) g_pServiceInfoArray = new std::vector<tagServiceInfo>();
  if (!g_pClientVersion) g_pClientVersion = new tagClientVersion();
  if (!g_pAppVersionArray) g_pAppVersionArray = new std::vector<tagAppVersion>();
  if (!g_pAppVersion) g_pAppVersion = new tagAppVersion();
}

// Result pointers handed out earlier dangle after this.
void FreeResultCache() {
  delete g_pUserInfo;
  g_pUserInfo = nullptr;
  delete g_pServiceInfoArray;
  g_pServiceInfoArray = nullptr;
  delete g_pClientVersion;
  g_pClientVersion = nullptr;
  delete g_pAppVersionArray;
  g_pAppVersionArray = nullptr;
  delete g_pAppVersion;
  g_pAppVersion = nullptr;
}
