// SessionGateway.so: its log file, the state built at load and torn down at unload, and the one
// export.
#include "common/LogFile.h"
#include "common/UnknownEx.h"
#include "common/SettingsTrustText.h"
#include "session_gateway/DataProcessEngine.h"
#include "session_gateway/SessionGatewayState.h"

VELK_DEFINE_LOG_FILE("sgw.log");

namespace {

void LogRefusedSettings(const std::string& path, SettingsTrust trust) {
    g_LogFile.Log("[SGW]设置文件不可信，未被使用：%s（%s）", path.c_str(), SettingsTrustReason(trust));
}

__attribute__((constructor)) void LoadSessionGateway() {
    SetSettingsTrustReporter(LogRefusedSettings);
    SessionGatewayStartup();
}

__attribute__((destructor)) void UnloadSessionGateway() { SessionGatewayShutdown(); }

}  // namespace

extern "C" void* CreateDataProcessEngine(const GUID* iid, DWORD version) {
    return CreateComponent<CDataProcessEngine>(iid, version);
}
