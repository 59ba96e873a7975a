// ProfileGateway.so: its log file, the load and unload of its state, and the create function.
#include "profile_gateway/ProfileGateway.h"
#include "profile_gateway/UserServiceEngine.h"

#include "common/AppConfig.h"
#include "common/LogFile.h"
#include "common/UnknownEx.h"

VELK_DEFINE_LOG_FILE("pgw.log");

namespace {

// The library's state lives from load to unload. What it uses is constant-initialised or made
// on first use and never destroyed, so the order of the module's initialisers and destructors
// does not matter.
struct LibraryLifetime {
  LibraryLifetime() { LoadProfileGateway(GetAppConfigPath()); }
  ~LibraryLifetime() { UnloadProfileGateway(); }
};
LibraryLifetime g_Library;

}  // namespace

extern "C" __attribute__((visibility("default"))) void* CreateUserServiceEngine(const GUID* iid,
                                                                                 DWORD version) {
  return CreateComponent<CUserServiceEngine>(iid, version);
}
