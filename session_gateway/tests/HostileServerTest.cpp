// SessionGateway against a server that misbehaves on purpose: every call ends within its
// time-out, answers are read only up to their bounds, and a dropped connection raises no SIGPIPE.
#include "common/LogFile.h"
#include "common/SoapCallLimits.h"
#include "session_gateway/ComputeOperations.h"
#include "session_gateway/DataProcessEngine.h"
#include "session_gateway/SessionGatewayState.h"
#include "session_gateway/SessionOperations.h"
#include "session_gateway/SessionWire.h"
#include "tests/support/HostileServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

VELK_DEFINE_LOG_FILE("sgw.log");

using namespace SessionSoap;
using hostile::Behaviour;
using hostile::HostileServer;
using hostile::Plan;

namespace {

constexpr int kTimeout = 1;        // seconds, for every call here
constexpr double kSlack = 0.6;     // seconds a call may take past its time-out

const char kEnvelopeStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<S:Header></S:Header><S:Body>";
const char kEnvelopeEnd[] = "</S:Body></S:Envelope>";
const char kOutcomeNs[] = "xmlns:o=\"http://service.platform.example/\" "
                          "xmlns:u=\"http://schema.platform.example/schema/AuthenticAndAuthorirySchema\" "
                          "xmlns:i=\"http://schema.platform.example/schema/ServerLevelInvokeInfoSchema\" "
                          "xmlns:c=\"http://schema.platform.example/\"";

std::string LogoutAnswer() {
    return std::string(kEnvelopeStart) + "<o:logoutResponse " + kOutcomeNs +
           "><return><i:infoInvokeResult>success</i:infoInvokeResult><i:infoContent>0</i:infoContent>"
           "<i:infoSource>x</i:infoSource></return></o:logoutResponse>" + kEnvelopeEnd;
}

// A login answer whose wanIP is `wanPrefix` + `filler` x `count`: the plan streams it.
Plan LoginAnswer(const std::string& filler, std::size_t count) {
    Plan plan;
    plan.prefix = std::string(kEnvelopeStart) + "<o:loginResponse " + kOutcomeNs +
                  "><return><u:userStateInfo><u:serverFilled><u:wanIP>";
    plan.filler = filler;
    plan.fillerCount = count;
    plan.suffix = "</u:wanIP><u:loginTime>2024-05-06T09:15:02Z</u:loginTime><u:permissionStub>p</u:permissionStub>"
                  "<u:userId>7</u:userId></u:serverFilled></u:userStateInfo><u:serverLeveInvokeInfo>"
                  "<i:infoInvokeResult>success</i:infoInvokeResult><i:infoContent>0</i:infoContent>"
                  "<i:infoSource/></u:serverLeveInvokeInfo></return></o:loginResponse>" +
                  std::string(kEnvelopeEnd);
    return plan;
}

// A run answer with `bytes` output bytes (all 'A' in base64, so 0x00 bytes).
Plan RunAnswer(std::size_t bytes) {
    Plan plan;
    plan.prefix = std::string(kEnvelopeStart) + "<o:runResponse " + kOutcomeNs +
                  "><return><c:outputByteArray><c:byteArrayLength>" + std::to_string(bytes) +
                  "</c:byteArrayLength><c:rtByteArrayContent>";
    plan.filler = "AAAA";  // three bytes
    plan.fillerCount = bytes / 3;
    plan.suffix = "</c:rtByteArrayContent></c:outputByteArray><c:serverLevelInvokeInfoDefine>"
                  "<c:infoInvokeResult>success</c:infoInvokeResult><c:dllErrorCode>0</c:dllErrorCode>"
                  "<c:dllGlobaAssignedId>0</c:dllGlobaAssignedId></c:serverLevelInvokeInfoDefine></return>"
                  "</o:runResponse>" + std::string(kEnvelopeEnd);
    return plan;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::atomic<int> g_sigpipes{0};

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        std::string dir = ::testing::TempDir() + "sgw_hostile_" + std::to_string(getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ini_ = dir + ".ini";
        g_LogFile.SetFileName((dir + ".log").c_str());
        const std::string url = server_.Url("/ClientServer/ClientServerService");
        std::ofstream(ini_) << "[ClientService]\nhostile=" << url << "\n";
        // The fall-back is the same server, so a login that drops the address still meets it.
        SessionGatewayStartup({ini_, url});
        ASSERT_NE(g_pServiceBinding, nullptr);
        ASSERT_TRUE(SetSoapCallLimits(g_pServiceBinding->soap, kTimeout));
        SetComputeRetryWait([](int) {});
        engine_ = new CDataProcessEngine;
    }
    void TearDown() override {
        engine_->Release();
        SessionGatewayShutdown();
        SetComputeRetryWait({});
        std::remove(ini_.c_str());
    }

    int Run(int inputBytes, ComputeResponse* response) {
        auto request = std::make_unique<ComputeRequest>();
        std::vector<char> input(static_cast<std::size_t>(inputBytes) + 1, 'x');
        int capacity = MAX_COMPUTE_DATA;
        EXPECT_TRUE(request->InitComputeRequest(1, 2, inputBytes, input.data(), &capacity));
        int size = 0;
        return engine_->ProcessData(request.get(), sizeof *request, response, &size);
    }

    HostileServer server_;
    std::string ini_;
    CDataProcessEngine* engine_ = nullptr;
};

// A stalled answer ends within the time-out wherever it stops, also where the parser, after the
// time-out, would read once more.
TEST_F(HostileServerTest, StalledAnswerEndsWithinTheTimeOutWhereverItStops) {
    const std::string answer = LogoutAnswer();
    Plan plan;
    plan.behaviour = Behaviour::Stall;
    plan.prefix = answer;
    for (std::size_t cut : {std::size_t{0}, std::size_t{60}, std::size_t{124}, std::size_t{132}, std::size_t{272},
                            std::size_t{304}, std::size_t{360}, std::size_t{396}, answer.size() - 5}) {
        SCOPED_TRACE(cut);
        plan.stallAfter = cut;
        server_.SetPlan(plan);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(engine_->Logout(), SGW_LOGOUT_NO_ANSWER);
        EXPECT_LT(SecondsSince(start), kTimeout + kSlack);
    }
}

// A drip of bytes, each well inside the time-out, still ends the call at its time-out; a
// calculation then ends within its tries times the time-out.
TEST_F(HostileServerTest, DripEndsTheCallAtItsTimeOutAndACalculationAfterItsTries) {
    Plan plan = RunAnswer(3000);
    plan.behaviour = Behaviour::Drip;
    plan.dripMillis = 50;
    server_.SetPlan(plan);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine_->SendHeartbeat(), SGW_HEARTBEAT_NO_ANSWER);
    EXPECT_LT(SecondsSince(start), kTimeout + kSlack);

    auto response = std::make_unique<ComputeResponse>();
    int connectionsBefore = server_.Connections();
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(10, response.get()), PROCESS_COMPUTE_FAILED);
    const double took = SecondsSince(start);
    const int tries = server_.Connections() - connectionsBefore;
    EXPECT_EQ(tries, 5);
    EXPECT_LT(took, tries * kTimeout + kSlack);
    EXPECT_GT(took, tries * kTimeout - kSlack);
}

TEST_F(HostileServerTest, AFullComputeAnswerPasses) {
    server_.SetPlan(RunAnswer(MAX_COMPUTE_DATA));
    auto response = std::make_unique<ComputeResponse>();
    ASSERT_EQ(Run(10, response.get()), 0);
    EXPECT_EQ(response->iOutLength, MAX_COMPUTE_DATA);
    EXPECT_EQ(response->iErrorCode, 0);
}

// A kept text past its bound, or a huge one, fails the login; nothing of it is kept, and a huge
// one is not even read to its end.
TEST_F(HostileServerTest, OversizedKeptTextFailsTheLoginAndIsNotKept) {
    server_.SetPlan(LoginAnswer("1", 259));
    ASSERT_EQ(engine_->Logon("alice", "d"), 0);
    EXPECT_EQ(g_pUserStateInfo->serverFilled->wanIP->size(), 259u);

    struct Case {
        std::string filler;
        std::size_t count;
    };
    for (const Case& c : {Case{"2", 260}, Case{"3333333333", 20 * 1024 * 1024}}) {
        SCOPED_TRACE(c.count);
        server_.SetPlan(LoginAnswer(c.filler, c.count));
        const std::size_t sentBefore = server_.BytesSent();
        EXPECT_EQ(engine_->Logon("alice", "d"), SGW_LOGIN_NO_ANSWER);
        EXPECT_EQ(*g_pUserStateInfo->serverFilled->wanIP, std::string(259, '1'));
        EXPECT_LT(server_.BytesSent() - sentBefore, 16u * 1024 * 1024);
    }
}

TEST_F(HostileServerTest, OversizedBodyFailsTheCallWithoutReadingItAll) {
    Plan plan;
    plan.prefix = std::string(kEnvelopeStart);
    plan.filler = std::string(1024, ' ');
    plan.fillerCount = 200 * 1024;  // 200 MB of blanks before the answer element
    plan.suffix = LogoutAnswer().substr(sizeof kEnvelopeStart - 1);
    server_.SetPlan(plan);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine_->Logout(), SGW_LOGOUT_NO_ANSWER);
    EXPECT_LT(server_.BytesSent(), 16u * 1024 * 1024);
    EXPECT_LT(SecondsSince(start), kTimeout + kSlack);

    plan.fillerCount = 16;  // the same answer, small enough
    server_.SetPlan(plan);
    EXPECT_EQ(engine_->Logout(), 0);
}

// The server drops the connection while the request is still being sent: the call fails, and
// the process sees no SIGPIPE (whose default would end it).
TEST_F(HostileServerTest, ResetWhileSendingRaisesNoSigpipe) {
    struct sigaction count{}, previous{};
    count.sa_handler = [](int) { ++g_sigpipes; };
    sigemptyset(&count.sa_mask);
    ASSERT_EQ(sigaction(SIGPIPE, &count, &previous), 0);
    Plan plan;
    plan.behaviour = Behaviour::ResetInSend;
    plan.resetAfter = 1024;
    server_.SetPlan(plan);
    // A small send buffer keeps the request in the middle of its send when the reset comes.
    g_pServiceBinding->soap->sndbuf = 4096;
    auto response = std::make_unique<ComputeResponse>();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Run(MAX_COMPUTE_DATA, response.get()), PROCESS_COMPUTE_FAILED);
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(g_sigpipes.load(), 0);
}

}  // namespace
