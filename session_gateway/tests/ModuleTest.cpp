// SessionGateway.so as the hall loads it: by name through the component loader, state built at
// load from the user's AppConfig.ini, a login against the stand-in, released and unloaded.
#include "common/AppConfig.h"
#include "common/TempldateHelper.h"
#include "common/interfaces/DataProcessEngine.h"
#include "platform/Paths.h"
#include "tools/platform_sim/PlatformSim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

TEST(SessionGatewayModuleTest, LoadsByNameAndLogsOnThroughTheExport) {
    const char digest[] = "5f4dcc3b5aa765d61d8327deb882cf99";
    std::string seed = ::testing::TempDir() + "sgw_module_seed.xml";
    std::ofstream(seed) << "<platform><account name=\"alice\" password=\"" << digest << "\" userId=\"7\"/></platform>";
    platform_sim::PlatformSim sim;
    platform_sim::SimOptions options;
    options.seedPath = seed;
    ASSERT_TRUE(sim.Start(options));

    std::string ini = GetAppConfigPath();
    ASSERT_FALSE(ini.empty());
    ASSERT_TRUE(MakeFolders(ini.substr(0, ini.rfind('/'))));
    std::ofstream(ini) << "[ClientService]\nmain=" << sim.Url(platform_sim::kSessionServicePath) << "\n";

    CTempldateHelper<IUnknownEx> helper("CreateDataProcessEngine", "SessionGateway.so", IID_IUnknownEx, VER_IUnknownEx);
    ASSERT_TRUE(helper.SetModulePath(GetEnvironmentVariable("VELK_BIN_DIR").c_str()));
    ASSERT_TRUE(helper.CreateInstance()) << helper.m_szErrorText;
    auto* logon = static_cast<ILogonServiceRequest*>(
        helper.m_pInterface->QueryInterface(IID_ILogonServiceRequest, VER_ILogonServiceRequest));
    auto* plaza = static_cast<IPlazaFunctionGroup*>(
        helper.m_pInterface->QueryInterface(IID_IPlazaFunctionGroup, VER_IPlazaFunctionGroup));
    ASSERT_NE(logon, nullptr);
    ASSERT_NE(plaza, nullptr);
    EXPECT_EQ(plaza->GetServiceAddressCount(), 1);
    EXPECT_EQ(logon->Logon("alice", digest), 0);
    EXPECT_EQ(plaza->SendHeartbeat(), 0);
    EXPECT_EQ(logon->Logout(), 0);
    helper.CloseInstance();
    std::remove(ini.c_str());
    std::remove(seed.c_str());
}

// The hall keeps its loaders as statics built before the module is loaded, so at exit the
// module's own statics are gone when the loader frees it: its unload must not touch them.
TEST(SessionGatewayModuleTest, UnloadAfterTheModulesStaticsAtExitIsClean) {
    std::string ini = GetAppConfigPath();
    ASSERT_TRUE(MakeFolders(ini.substr(0, ini.rfind('/'))));
    std::ofstream(ini) << "[ClientService]\na=http://127.0.0.1:1/x\nb=http://127.0.0.1:2/y\n";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static CTempldateHelper<IUnknownEx> helper("CreateDataProcessEngine", "SessionGateway.so",
                                                   IID_IUnknownEx, VER_IUnknownEx);
        helper.SetModulePath(GetEnvironmentVariable("VELK_BIN_DIR").c_str());
        std::exit(helper.CreateInstance() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    std::remove(ini.c_str());
}
