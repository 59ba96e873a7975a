// SessionGateway.so: its log file, the state built at load and torn down at unload, and the one
// export.
#include "common/LogFile.h"
#include "common/UnknownEx.h"
#include "session_gateway/DataProcessEngine.h"
#include "session_gateway/SessionGatewayState.h"

VELK_DEFINE_LOG_FILE("sgw.log");

namespace {

__attribute__((constructor)) void LoadSessionGateway() { SessionGatewayStartup(); }

__attribute__((destructor)) void UnloadSessionGateway() { SessionGatewayShutdown(); }

}  // namespace

extern "C" void* CreateDataProcessEngine(const GUID* iid, DWORD version) {
    return CreateComponent<CDataProcessEngine>(iid, version);
}
