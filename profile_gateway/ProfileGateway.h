#pragma once
// The library's process-wide state, built when the module is loaded and torn down when it is
// unloaded: the [UserService] address list, the web service client, the result cache, and the
// lock every engine operation holds for its whole run.

#include "profile_gateway/UserWebService.h"

#include "common/ServiceSection.h"
#include "platform/CriticalSection.h"

#include <string>

extern ServiceAddressList g_ServiceAddresses;
extern CUserWebService* g_pUserWebService;
extern CriticalSection g_csEngineLock;

// Reads [UserService] of iniPath, builds the client (first pick, header and proxy settings) and
// the result cache. False when the client could not be built; the engine then answers null.
bool LoadProfileGateway(const std::string& iniPath);
// Reverse order of LoadProfileGateway.
void UnloadProfileGateway();
