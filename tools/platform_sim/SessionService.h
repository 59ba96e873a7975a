// The stand-in's session and compute service (SOAP 1.1, document/literal) at
// kSessionServicePath: login, logout, heartbeatTransmit, GetLoginState, prepareRun, run,
// finishRun, with accounts from the seed and the fault plan of SimState.
#pragma once

#include "tools/platform_sim/SimState.h"

namespace httplib {
class Server;
}

namespace platform_sim {

void RegisterSessionService(httplib::Server& server, SimState& state);

}  // namespace platform_sim
