#pragma once
// The engine's results, owned by the library: each operation overwrites its own object and
// hands out a pointer to it.

#include "common/interfaces/UserServiceEngine.h"

#include <vector>

extern tagUserInfo* g_pUserInfo;
extern std::vector<tagServiceInfo>* g_pServiceInfoArray;
extern tagClientVersion* g_pClientVersion;
extern std::vector<tagAppVersion>* g_pAppVersionArray;
extern tagAppVersion* g_pAppVersion;

// Creates each object that is not there yet.
void CreateResultCache();
void FreeResultCache();
