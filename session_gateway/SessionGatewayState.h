#pragma once
// The library's process-wide state: built when the module is loaded, torn down when it is
// unloaded. Every engine object acts on this one state, under g_csSessionLock.

#include "common/ServiceSection.h"
#include "platform/CriticalSection.h"
#include "session_gateway/ClientServerServicePortBinding.h"

#include <string>

// Held around each single try of an operation (and by the address-list queries).
extern CriticalSection g_csSessionLock;
// The session's user state (owning), sent as usi by every operation but login.
extern SessionSoap::ns5__UserStateInfoDefine* g_pUserStateInfo;
// The [ClientService] names and addresses and the index in use (-1: the fall-back). Kept in the
// module's own storage and never destroyed: at process exit a loader built before the module may
// free it after the module's statics are gone, and the unload still empties the list.
ServiceAddressList& ServiceAddresses();
extern ClientServerServicePortBinding* g_pServiceBinding;

struct SessionGatewayOptions {
    std::string iniPath;           // empty: the user's AppConfig.ini
    std::string fallbackEndpoint;  // empty: the built-in one
};

// Builds the state in order: user state, address list, binding (which reads the INI file and
// makes the first pick). A second call without a shutdown in between does nothing.
void SessionGatewayStartup(const SessionGatewayOptions& options = {});
// Destroys it in the reverse order.
void SessionGatewayShutdown();
