// ProfileGateway.so: its log file, the load and unload of its state, and the create function.
#include "profile_gateway/ProfileGateway.h"
#include "profile_gateway/UserServiceEngine.h"

#include "common/AppConfig.h"
#include "common/LogFile.h"
#include "common/UnknownEx.h"
#include "common/SettingsTrustText.h"

VELK_DEFINE_LOG_FILE("pgw.log");

namespace {

// The library's state lives from load to unload. What it uses is constant-initialised or made
// on first use and never destroyed, so the order of the module's initialisers and destructors
// does not matter.
void LogRefusedSettings(const std::string& path, SettingsTrust trust) {
  g_LogFile.Log("[PGW]设置文件不可信，未被使用：%s（%s）", path.c_str(), SettingsTrustReason(trust));
}

struct LibraryLifetime {
  LibraryLifetime() {
    SetSettingsTrustReporter(LogRefusedSettings);
    LoadProfileGateway(GetAppConfigPath());
  }
  ~LibraryLifetime() { UnloadProfileGateway(); }
};
LibraryLifetime g_Library;

}  // namespace

extern "C" __attribute__((visibility("default"))) void* CreateUserServiceEngine(const GUID* iid,
                                                                                 DWORD version) {
  return CreateComponent<CUserServiceEngine>(iid, version);
}
