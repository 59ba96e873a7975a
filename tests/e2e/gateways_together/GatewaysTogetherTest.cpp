// SessionGateway and ProfileGateway loaded into one process through the component loader, in
// the order GATEWAYS_LOAD_ORDER names, with calls of each whose answers carry a SOAP Header
// and a SOAP Fault, interleaved so that each module reads answers after the other has.
#include "common/AppConfig.h"
#include "common/TempldateHelper.h"
#include "common/interfaces/DataProcessEngine.h"
#include "common/interfaces/UserServiceEngine.h"
#include "platform/Paths.h"
#include "tools/platform_sim/PlatformSim.h"
#include "tools/platform_sim/UserService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

const char kPassword[] = "5f4dcc3b5aa765d61d8327deb882cf99";
const char kDigest[] = "0123456789abcdef0123456789abcdef";

void Plan(platform_sim::PlatformSim& sim, const std::string& op, platform_sim::FaultKind kind,
          int count) {
  platform_sim::FaultSpec f;
  f.kind = kind;
  f.remaining = count;
  std::lock_guard<std::mutex> lock(sim.State().mutex);
  sim.State().faults[op] = f;
}

TEST(GatewaysTogether, HeadersAndFaultsOfBothServices) {
  const std::string order = GATEWAYS_LOAD_ORDER;
  ASSERT_TRUE(order == "session_first" || order == "profile_first") << order;
  // The modules write their logs into the current folder.
  ASSERT_EQ(0, chdir(GetEnvironmentVariable("HOME").c_str()));

  platform_sim::PlatformSim sim;
  ASSERT_TRUE(sim.State().seed.load_string(
      ("<platform><account name='alice' password='" + std::string(kPassword) +
       "' userId='7'/><userService account='svc' digest='" + kDigest +
       "'><profile Account='alice' NickName='al'/><clientVersion Version='2.0'/>"
       "<service ID='1' Name='A' Level='1' ParentID='0'/></userService></platform>")
          .c_str()));
  ASSERT_TRUE(sim.Start({}));
  {
    std::lock_guard<std::mutex> lock(sim.State().mutex);
    sim.State().answerWithHeader = true;
  }

  std::string ini = GetAppConfigPath();
  ASSERT_FALSE(ini.empty());
  ASSERT_TRUE(MakeFolders(ini.substr(0, ini.rfind('/'))));
  const std::string userUrl = sim.Url(platform_sim::kUserServicePath);
  std::ofstream(ini) << "[ClientService]\nmain=" << sim.Url(platform_sim::kSessionServicePath)
                     << "\n[UserService]\nmain=" << userUrl << "\n[ProfileGateway]\nUserID=svc\n"
                     << "PassWord=" << kDigest << "\nFallbackURL=" << userUrl << "\n";

  const std::string bin = GetEnvironmentVariable("VELK_BIN_DIR");
  auto session = std::make_unique<CTempldateHelper<IUnknownEx>>(
      "CreateDataProcessEngine", "SessionGateway.so", IID_IUnknownEx, VER_IUnknownEx);
  auto profile = std::make_unique<CTempldateHelper<IUserServiceEngine>>(
      CREATE_USER_SERVICE_ENGINE, "ProfileGateway.so", IID_IUserServiceEngine,
      VER_IUserServiceEngine);
  ASSERT_TRUE(session->SetModulePath(bin.c_str()));
  ASSERT_TRUE(profile->SetModulePath(bin.c_str()));
  if (order == "session_first") {
    ASSERT_TRUE(session->CreateInstance()) << session->m_szErrorText;
    ASSERT_TRUE(profile->CreateInstance()) << profile->m_szErrorText;
  } else {
    ASSERT_TRUE(profile->CreateInstance()) << profile->m_szErrorText;
    ASSERT_TRUE(session->CreateInstance()) << session->m_szErrorText;
  }
  auto* logon = static_cast<ILogonServiceRequest*>(
      session->GetInterface()->QueryInterface(IID_ILogonServiceRequest, VER_ILogonServiceRequest));
  auto* plaza = static_cast<IPlazaFunctionGroup*>(
      session->GetInterface()->QueryInterface(IID_IPlazaFunctionGroup, VER_IPlazaFunctionGroup));
  IUserServiceEngine* user = profile->GetInterface();
  ASSERT_NE(nullptr, logon);
  ASSERT_NE(nullptr, plaza);
  ASSERT_NE(nullptr, user);

  // Answers with a Header, alternating between the two modules.
  tagClientVersion* version = user->GetClientVersionInfo();
  ASSERT_NE(nullptr, version);
  EXPECT_EQ("2.0", version->Version);
  EXPECT_EQ(0, logon->Logon("alice", kPassword));
  tagUserInfo* info = user->QueryUserInfo("alice");
  ASSERT_NE(nullptr, info);
  EXPECT_EQ("al", info->NickName);
  EXPECT_EQ(0, plaza->SendHeartbeat());

  // SOAP Faults of each service, then good answers again.
  // The user service is tried at its address and at the fall-back (the same stand-in); the
  // heartbeat never moves.
  Plan(sim, "QueryServiceInfoArray", platform_sim::FaultKind::SoapFault, 2);
  EXPECT_EQ(nullptr, user->QueryServiceInfoArray());
  Plan(sim, "heartbeatTransmit", platform_sim::FaultKind::SoapFault, 1);
  EXPECT_NE(0, plaza->SendHeartbeat());
  std::vector<tagServiceInfo>* list = user->QueryServiceInfoArray();
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(1u, list->size());
  EXPECT_EQ("A", (*list)[0].Name);
  EXPECT_EQ(0, plaza->SendHeartbeat());
  EXPECT_EQ(0, logon->Logout());

  // Objects first, then the libraries, the one loaded last first.
  if (order == "session_first") {
    profile.reset();
    session.reset();
  } else {
    session.reset();
    profile.reset();
  }
  sim.Stop();
}

}  // namespace
