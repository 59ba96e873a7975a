#pragma once
// The library's process-wide state, built when the module is loaded and torn down when it is
// unloaded: the [UserService] address list, the web service client, the result cache, and the
// lock every engine operation holds for its whole run.

#include "profile_gateway/UserWebService.h"

#include "common/ServiceSection.h"
#include "platform/CriticalSection.h"

#include <string>

// Plain pointers and a lock that is never destroyed: the module's unload runs from a static
// destructor, and other globals may already be gone by then.
extern ServiceAddressList* g_pServiceAddresses;
extern CUserWebService* g_pUserWebService;
CriticalSection& EngineLock();

// Reads [UserService] of iniPath, builds the client (first pick, header and proxy settings) and
// the result cache. False when the client could not be built; the engine then answers null.
bool LoadProfileGateway(const std::string& iniPath);
// Reverse order of LoadProfileGateway.
void UnloadProfileGateway();
