// The session and compute operations through the engine, in process, against the stand-in over
// loopback HTTP.
#include "common/LogFile.h"
#include "session_gateway/ComputeOperations.h"
#include "session_gateway/DataProcessEngine.h"
#include "session_gateway/ErrorText.h"
#include "session_gateway/SessionGatewayState.h"
#include "session_gateway/SessionOperations.h"
#include "tools/platform_sim/PlatformSim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

VELK_DEFINE_LOG_FILE("sgw.log");

using platform_sim::FaultKind;
using platform_sim::FaultSpec;

namespace {

// The password of both seeded accounts. Tests pass it to Logon as it stands, look for it unchanged
// in the login body and check that the log never holds it.
const char kDigest[] = "5f4dcc3b5aa765d61d8327deb882cf99";

class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Despite its name this is a file name prefix, not a directory. The process id and the
        // test name keep runs side by side from sharing files.
        std::string dir = ::testing::TempDir() + "sgw_gateway_" + std::to_string(getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ini_ = dir + ".ini";
        log_ = dir + ".log";
        // Log() reads the whole file, so lines left by an earlier run under the same name would
        // count as this test's.
        std::remove(log_.c_str());
        g_LogFile.SetFileName(log_.c_str());
        seed_ = dir + ".seed.xml";
        std::ofstream(seed_) << "<platform><account name=\"alice\" password=\"" << kDigest
                             << "\" userId=\"1001\"/><account name=\"\xE5\xBC\xA0\xE5\xB7\xA5\" password=\"" << kDigest
                             << "\" userId=\"1002\"/></platform>";
        platform_sim::SimOptions options;
        options.seedPath = seed_;
        ASSERT_TRUE(sim_.Start(options));
        waits_.clear();
        // Replaces the pause between compute tries with a note of its length, so retry tests take
        // no real time and can compare the waits exactly.
        SetComputeRetryWait([this](int ms) { waits_.push_back(ms); });
    }
    void TearDown() override {
        // The engine is released while the library state still exists. It is null when a test
        // stopped before making one or released it itself.
        if (engine_) engine_->Release();
        SessionGatewayShutdown();
        // The hook holds this fixture's address, so it must be gone before the fixture is.
        SetComputeRetryWait({});
        std::remove(ini_.c_str());
        std::remove(seed_.c_str());
    }

    // Writes [ClientService] with these name=URL lines and builds the library state on it.
    void Start(const std::vector<std::pair<std::string, std::string>>& addresses, const std::string& fallback = "") {
        std::ofstream ini(ini_);
        ini << "[ClientService]\n";
        for (const auto& [name, url] : addresses) ini << name << "=" << url << "\n";
        ini.close();
        SessionGatewayStartup({ini_, fallback});
        ASSERT_NE(g_pServiceBinding, nullptr);
        // Short time-outs: the slow-server case must not take a minute.
        g_pServiceBinding->soap->recv_timeout = 2;
        engine_ = new CDataProcessEngine;
    }
    void StartOnSim() { Start({{"main", Url()}}); }
    std::string Url() { return sim_.Url(platform_sim::kSessionServicePath); }
    // Nothing listens on the chosen port, so a connection is turned down at once and the test
    // needs no time-out.
    std::string Refusing() {
        return "http://127.0.0.1:" + std::to_string(platform_sim::UnusedLoopbackPort()) + "/ClientServer/ClientServerService";
    }
    void Plan(const std::string& op, FaultKind kind, int count = -1, const std::string& code = "") {
        FaultSpec spec;
        spec.kind = kind;
        spec.remaining = count;
        spec.code = code;
        // Longer than the 2 second recv_timeout set in Start, so a slow answer ends as a time-out.
        spec.delayMs = 3000;
        // Above the text bound of 65,536 bytes but below the bound of 262,144 for a whole answer.
        spec.size = 200000;
        std::lock_guard<std::mutex> lock(sim_.State().mutex);
        sim_.State().faults[op] = spec;
    }
    std::vector<std::string> Bodies(const std::string& op) {
        std::vector<std::string> out;
        std::lock_guard<std::mutex> lock(sim_.State().mutex);
        for (const auto& r : sim_.State().requests)
            if (r.operation == op) out.push_back(r.body);
        return out;
    }
    std::string Log() {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Fills the input with its own indices: a length of 100 gives bytes 0 to 99, which makes a
    // reversed output easy to check. The second bound keeps a length beyond the record from
    // writing past InArray.
    static std::unique_ptr<ComputeRequest> Compute(int type, int gid, int in, int capacity) {
        auto r = std::make_unique<ComputeRequest>();
        r->nRequestType = type;
        r->iGlobalID = gid;
        r->iThreadNum = 4;
        r->iFuncID = 9;
        r->iInLength = in;
        r->iOutCapacity = capacity;
        for (int i = 0; i < in && i < MAX_COMPUTE_DATA; ++i) r->InArray[i] = static_cast<char>(i);
        return r;
    }
    // Starts the size at -1, so a call that never sets it is noticed. The full record size is
    // expected on failures as well, which is why calls refused for their size go to ProcessData
    // directly.
    int Process(const ComputeRequest& request, ComputeResponse& response) {
        int size = -1;
        int r = engine_->ProcessData(&request, sizeof request, &response, &size);
        EXPECT_EQ(size, static_cast<int>(sizeof(ComputeResponse)));
        return r;
    }

    platform_sim::PlatformSim sim_;
    std::string ini_, log_, seed_;
    std::vector<int> waits_;
    CDataProcessEngine* engine_ = nullptr;
};

// The test does not assume which address is tried first. If c comes first there are no failures
// and three addresses remain; if a is tried and then c, there is one failure and two remain.
TEST_F(GatewayTest, LoginFailsOverAcrossAddressesAndLogsNamesOnly) {
    Start({{"a", Refusing()}, {"b", Refusing()}, {"c", Url()}});
    ASSERT_EQ(engine_->Logon("alice", kDigest), 0);
    std::string log = Log();
    EXPECT_NE(log.find("[SGW]address：c，login success！"), std::string::npos) << log;
    // Each refusing address that was tried before c left one failure line and is gone.
    int failures = 0;
    for (const char* name : {"a", "b"}) {
        if (log.find(std::string("[SGW]address：") + name + "，login failure！") != std::string::npos) ++failures;
    }
    EXPECT_EQ(engine_->GetServiceAddressCount(), 3 - failures);
    EXPECT_EQ(log.find("127.0.0.1"), std::string::npos) << "a log line named a URL";
    EXPECT_EQ(log.find(kDigest), std::string::npos) << "the digest reached the log";
}

// All three addresses fail and are dropped, which leaves a count of 0 and an index of -1. The
// fallback is tried last, and its log line has an empty name.
TEST_F(GatewayTest, LoginWithEveryAddressRefusingEndsAtTheFallback) {
    Start({{"a", Refusing()}, {"b", Refusing()}, {"c", Refusing()}}, Refusing());
    EXPECT_EQ(engine_->Logon("alice", kDigest), SGW_LOGIN_NO_ANSWER);
    std::string log = Log();
    for (const char* name : {"a", "b", "c"})
        EXPECT_NE(log.find(std::string("[SGW]address：") + name + "，login failure！"), std::string::npos) << name;
    EXPECT_NE(log.find("[SGW]找不到有效服务地址为！"), std::string::npos);
    EXPECT_NE(log.find("[SGW]address：，login failure！"), std::string::npos);
    EXPECT_EQ(engine_->GetServiceAddressCount(), 0);
    EXPECT_EQ(engine_->GetCurrentServiceIndex(), -1);
}

TEST_F(GatewayTest, LoginSucceedsAtTheFallbackWithAnEmptyName) {
    Start({}, Url());
    EXPECT_EQ(engine_->GetCurrentServiceIndex(), -1);
    EXPECT_EQ(engine_->Logon("alice", kDigest), 0);
    EXPECT_NE(Log().find("[SGW]address：，login success！"), std::string::npos);
}

// The time, stub and user id come from the login answer and the user name from the login request;
// all four must be repeated in the later calls. The login time is fixed beforehand so that its
// text can be compared exactly.
TEST_F(GatewayTest, SessionStateFromLoginRidesOnEveryLaterCall) {
    sim_.State().fixedLoginTime = 1714986902;  // 2024-05-06T09:15:02Z
    StartOnSim();
    ASSERT_EQ(engine_->Logon("alice", kDigest), 0);
    ASSERT_EQ(engine_->SendHeartbeat(), 0);
    auto apply = Compute(REQUEST_APPLY, 5, 0, 0);
    auto response = std::make_unique<ComputeResponse>();
    ASSERT_EQ(Process(*apply, *response), 0);
    ASSERT_EQ(engine_->Logout(), 0);
    for (const char* op : {"heartbeatTransmit", "prepareRun", "logout"}) {
        auto bodies = Bodies(op);
        // Exactly one body each, so bodies[0] is the call made above and not a retry.
        ASSERT_EQ(bodies.size(), 1u) << op;
        for (const char* part : {"<ns5:loginTime>2024-05-06T09:15:02Z</ns5:loginTime>",
                                 "<ns5:permissionStub>stub-1</ns5:permissionStub>", "<ns5:userId>1001</ns5:userId>",
                                 "<ns5:userName>alice</ns5:userName>"})
            EXPECT_NE(bodies[0].find(part), std::string::npos) << op << ": " << part;
    }
    EXPECT_NE(Bodies("login")[0].find(std::string("<ns5:password>") + kDigest + "</ns5:password>"), std::string::npos);
}

// Tells the platform's own refusal, whose code is passed through, from an answer with no usable
// result, which becomes SGW_LOGIN_NO_ANSWER.
TEST_F(GatewayTest, LoginResultsFromThePlatform) {
    StartOnSim();
    EXPECT_EQ(engine_->Logon("alice", "wrong"), 12107);
    EXPECT_EQ(g_pUserStateInfo->serverFilled->permissionStub->size(), 0u);  // serverFilled unchanged
    EXPECT_EQ(*g_pUserStateInfo->nativeFilled->password, "wrong");        // nativeFilled holds the try
    EXPECT_EQ(engine_->Logon("alice", ""), 12107);
    // An empty password is still sent, as an empty element. That this body arrived also shows that
    // the refusal before it did not cost the service its address.
    EXPECT_NE(Bodies("login").back().find("<ns5:password/>"), std::string::npos);
    // A failure outcome without a usable code is a failure, never success.
    Plan("login", FaultKind::Failed, 1, "not a number");
    EXPECT_EQ(engine_->Logon("alice", kDigest), SGW_LOGIN_NO_ANSWER);
    Plan("login", FaultKind::SoapFault, 1);
    EXPECT_EQ(engine_->Logon("alice", kDigest), SGW_LOGIN_NO_ANSWER);
}

TEST_F(GatewayTest, GbkAccountTravelsAsUtf8) {
    StartOnSim();
    EXPECT_EQ(engine_->Logon("张工", kDigest), 0);  // the literal is GBK bytes here
    EXPECT_NE(Bodies("login")[0].find("<ns5:userName>\xE5\xBC\xA0\xE5\xB7\xA5</ns5:userName>"), std::string::npos)
        << Bodies("login")[0];
}

TEST_F(GatewayTest, HeartbeatAndLogoutCodes) {
    StartOnSim();
    ASSERT_EQ(engine_->Logon("alice", kDigest), 0);
    // A changed wanIP is taken over with the lanIp.
    sim_.State().wanIP = "192.0.2.7";
    EXPECT_EQ(engine_->SendHeartbeat(), 0);
    EXPECT_EQ(*g_pUserStateInfo->serverFilled->wanIP, "192.0.2.7");
    Plan("heartbeatTransmit", FaultKind::TakenOver, 1);
    EXPECT_EQ(engine_->SendHeartbeat(), 12204);
    // Six different ways of failing, from a fault to a time-out, must all give the same code. Each
    // is planned for one call, so none spills into the next round.
    for (FaultKind kind : {FaultKind::SoapFault, FaultKind::Malformed, FaultKind::Truncated, FaultKind::HttpError,
                           FaultKind::WrongElement, FaultKind::Slow}) {
        Plan("heartbeatTransmit", kind, 1);
        EXPECT_EQ(engine_->SendHeartbeat(), SGW_HEARTBEAT_NO_ANSWER) << static_cast<int>(kind);
    }
    Plan("heartbeatTransmit", FaultKind::Oversized, 1);
    EXPECT_EQ(engine_->SendHeartbeat(), 0);  // an unknown element of any size is skipped
    // One plain heartbeat, one taken over, six failures and one oversized make 9, so no call was
    // repeated either.
    EXPECT_EQ(Bodies("heartbeatTransmit").size(), 9u);  // no other address was tried

    EXPECT_EQ(engine_->QueryLoginState(nullptr), SGW_STATE_NO_ENDPOINT);
    EXPECT_EQ(engine_->QueryLoginState(Url().c_str()), 0);
    // A query goes to the address it is given, so a refusing one fails here although the binding's
    // own address works.
    EXPECT_EQ(engine_->QueryLoginState(Refusing().c_str()), SGW_STATE_NO_ANSWER);
    char* address = nullptr;
    engine_->GetServiceAddress(0, &address);
    EXPECT_EQ(std::string(address), Url());  // the query left the binding's endpoint alone
    EXPECT_EQ(std::string(g_pServiceBinding->endpoint), Url());

    EXPECT_EQ(engine_->Logout(), 0);
    EXPECT_EQ(engine_->Logout(), 12799);  // the stand-in knows the session no more
    Plan("logout", FaultKind::HttpError, 1);
    EXPECT_EQ(engine_->Logout(), SGW_LOGOUT_NO_ANSWER);
}

TEST_F(GatewayTest, PrepareRunRetriesWithWaitsUntilTheServiceAnswers) {
    StartOnSim();
    ASSERT_EQ(engine_->Logon("alice", kDigest), 0);
    auto response = std::make_unique<ComputeResponse>();
    Plan("prepareRun", FaultKind::SoapFault, 2);
    EXPECT_EQ(Process(*Compute(REQUEST_APPLY, -5, 0, 0), *response), 0);
    // Two faults mean two waits of 1000 ms, and the third try succeeds, which matches the three
    // bodies below.
    EXPECT_EQ(waits_, (std::vector<int>{1000, 1000}));
    EXPECT_EQ(response->iErrorCode, 0);
    auto bodies = Bodies("prepareRun");
    ASSERT_EQ(bodies.size(), 3u);
    // The last try must carry the same arguments as the first, and a negative id keeps its sign.
    EXPECT_NE(bodies[2].find("<globalAssignedId>-5</globalAssignedId><threadNum>4</threadNum>"), std::string::npos);

    waits_.clear();
    Plan("prepareRun", FaultKind::Malformed);
    EXPECT_EQ(Process(*Compute(REQUEST_APPLY, 6, 0, 0), *response), PROCESS_APPLY_FAILED);
    // The fault never ends, so the library gives up after five waits. The return value then names
    // the step that failed, and iErrorCode and szErrorInfo give the cause.
    EXPECT_EQ(waits_.size(), 5u);
    EXPECT_EQ(response->iErrorCode, SGW_PREPARE_RUN_FAILED);
    EXPECT_STREQ(response->szErrorInfo, GetErrorText(SGW_PREPARE_RUN_FAILED));
}

TEST_F(GatewayTest, RunCopiesOutputAndReportsPlatformCodes) {
    StartOnSim();
    ASSERT_EQ(engine_->Logon("alice", kDigest), 0);
    auto response = std::make_unique<ComputeResponse>();
    ASSERT_EQ(Process(*Compute(REQUEST_APPLY, 7, 0, 0), *response), 0);

    ASSERT_EQ(Process(*Compute(REQUEST_COMPUTE, 7, 100, 1000), *response), 0);
    EXPECT_EQ(response->iOutLength, 100);
    EXPECT_EQ(response->iErrorCode, 0);
    EXPECT_STREQ(response->szErrorInfo, "");
    // Input byte i holds i, so reversing 100 bytes puts 99 first and 0 last.
    EXPECT_EQ(response->OutArray[0], 99);  // the stand-in reverses the input
    EXPECT_EQ(response->OutArray[99], 0);

    // More output than the caller holds is cut to its capacity.
    ASSERT_EQ(Process(*Compute(REQUEST_COMPUTE, 7, 100, -1), *response), 0);
    EXPECT_EQ(response->iOutLength, 0);

    Plan("run", FaultKind::Failed, 1, "13007");
    EXPECT_EQ(Process(*Compute(REQUEST_COMPUTE, 7, 4, 100), *response), PROCESS_COMPUTE_FAILED);
    EXPECT_EQ(response->iErrorCode, 13007);
    EXPECT_STREQ(response->szErrorInfo, GetErrorText(13007));
    EXPECT_EQ(response->iOutLength, 0);
    // The two good runs and the refused one make 3. A code from the platform is a final answer,
    // unlike the faults that prepareRun tries again after.
    EXPECT_EQ(Bodies("run").size(), 3u);  // no second try after the platform's answer

    // An input length outside the record is refused before anything is read or sent.
    for (int bad : {-1, MAX_COMPUTE_DATA + 1}) {
        // A good run first leaves a success in the response, so the refusal that follows has to
        // overwrite it.
        EXPECT_EQ(Process(*Compute(REQUEST_COMPUTE, 7, 0, 100), *response), 0);
        auto request = Compute(REQUEST_COMPUTE, 7, 0, 100);
        request->iInLength = bad;
        EXPECT_EQ(Process(*request, *response), PROCESS_COMPUTE_FAILED);
        EXPECT_EQ(response->iErrorCode, SGW_BAD_COMPUTE_RECORD);
    }
    // Only the good run of each round was sent, so the count rises from 3 to 5 and the bad lengths
    // add nothing.
    EXPECT_EQ(Bodies("run").size(), 5u);

    ASSERT_EQ(Process(*Compute(REQUEST_RELEASE, 7, 0, 0), *response), 0);
    Plan("finishRun", FaultKind::HttpError);
    EXPECT_EQ(Process(*Compute(REQUEST_RELEASE, 7, 0, 0), *response), PROCESS_RELEASE_FAILED);
    EXPECT_EQ(response->iErrorCode, SGW_FINISH_RUN_FAILED);
    // waits_ is not cleared in this test, so this covers the apply, the runs and both releases,
    // including the one that failed.
    EXPECT_TRUE(waits_.empty());  // only prepareRun waits
}

TEST_F(GatewayTest, ProcessDataChecksTheRecordBeforeAnything) {
    StartOnSim();
    auto request = Compute(REQUEST_APPLY, 1, 0, 0);
    auto response = std::make_unique<ComputeResponse>();
    // The 0x5A fill tells a record that was left alone from one that was cleared, as 77 does for
    // the size.
    std::memset(static_cast<void*>(response.get()), 0x5A, sizeof *response);
    int size = 77;
    // A null request returns 0 and leaves even the size as it was, whereas a wrong size returns an
    // error and sets the size to 0.
    EXPECT_EQ(engine_->ProcessData(nullptr, sizeof *request, response.get(), &size), 0);
    EXPECT_EQ(size, 77);
    EXPECT_EQ(engine_->ProcessData(request.get(), sizeof *request - 1, response.get(), &size), PROCESS_BAD_SIZE);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(static_cast<unsigned char>(response->OutArray[0]), 0x5A);  // untouched
    // Types the engine does not know return 0 with a cleared record of full size, so the 0x5A in
    // OutArray turns to 0.
    for (int type : {3, 100, -1}) {
        request->nRequestType = type;
        EXPECT_EQ(engine_->ProcessData(request.get(), sizeof *request, response.get(), &size), 0);
        EXPECT_EQ(size, static_cast<int>(sizeof *response));
        EXPECT_EQ(response->iErrorCode, 0);
        EXPECT_EQ(response->OutArray[0], 0);
    }
    // Counts requests of every operation, so none of these calls reached the network.
    EXPECT_EQ(sim_.State().requests.size(), 0u);
}

// Repeats compute and heartbeat on one context to show that memory does not pile up from call to
// call.
TEST_F(GatewayTest, EveryCallLeavesTheContextEmpty) {
    StartOnSim();
    ASSERT_EQ(engine_->Logon("alice", kDigest), 0);
    auto response = std::make_unique<ComputeResponse>();
    ASSERT_EQ(Process(*Compute(REQUEST_APPLY, 8, 0, 0), *response), 0);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(Process(*Compute(REQUEST_COMPUTE, 8, 4096, 4096), *response), 0);
        ASSERT_EQ(engine_->SendHeartbeat(), 0);
        // Nothing of the answers stays behind in the context.
        EXPECT_EQ(g_pServiceBinding->soap->alist, nullptr);
        // In gSOAP, alist heads the plain allocations and clist the class instances. soap_end and
        // soap_destroy empty them, so both are null only if the release ran after the call.
        EXPECT_EQ(g_pServiceBinding->soap->clist, nullptr);
    }
}

TEST_F(GatewayTest, InterfacesAndAddressQueries) {
    // The query parts make the three URLs differ, so the endpoint shows which address was
    // selected.
    Start({{"a", Url()}, {"b", Url() + "?b"}, {"c", Url() + "?c"}});
    IUnknownEx* unknown = static_cast<IUnknownEx*>(engine_->QueryInterface(IID_IUnknownEx, 0x01010100));
    EXPECT_EQ(unknown, engine_->QueryInterface(IID_IDataProcessSink, 0x01010000));
    // The second argument counts too: this interface is given for 0x01010000 and refused with null
    // for 0x01010100.
    EXPECT_EQ(engine_->QueryInterface(IID_IDataProcessSink, 0x01010100), nullptr);
    // The result is an untyped pointer, so it must already point at the right base within the
    // object, or the casts callers make on it would be wrong.
    EXPECT_EQ(engine_->QueryInterface(IID_IPlazaFunctionGroup, 0x01010003),
              static_cast<IPlazaFunctionGroup*>(engine_));
    int before = engine_->GetCurrentServiceIndex();
    // The index comes back as given even when it is past the three addresses, so the return value
    // does not tell whether the selection took effect.
    EXPECT_EQ(engine_->SelectServiceAddress(5), 5);
    EXPECT_EQ(engine_->SelectServiceAddress(1), 1);
    EXPECT_EQ(std::string(g_pServiceBinding->endpoint), Url() + "?b");
    // Selecting moves the endpoint but not the current index.
    EXPECT_EQ(engine_->GetCurrentServiceIndex(), before);
    char* keep = nullptr;
    // For an index out of range the call returns the caller's own pointer and writes nothing
    // through it.
    EXPECT_EQ(engine_->GetServiceAddress(-1, &keep), &keep);
    EXPECT_EQ(keep, nullptr);
    // Release through another interface ends the whole object.
    auto* logon = static_cast<ILogonServiceRequest*>(engine_->QueryInterface(IID_ILogonServiceRequest, 0x01010000));
    EXPECT_TRUE(logon->Release());
    // The object is gone, so TearDown must not release it a second time.
    engine_ = nullptr;
}

}  // namespace
