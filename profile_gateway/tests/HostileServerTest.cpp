// ProfileGateway against a server that misbehaves on purpose: every call ends within its
// time-out, answers are read only up to their bounds (a long service list still passes), and a
// dropped connection raises no SIGPIPE.
#include "profile_gateway/AnswerBounds.h"
#include "profile_gateway/ProfileGateway.h"
#include "profile_gateway/ResultCache.h"
#include "profile_gateway/UserServiceEngine.h"
#include "tests/support/HostileServer.h"

#include "common/LogFile.h"
#include "common/SoapCallLimits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

VELK_DEFINE_LOG_FILE("pgw.log");

namespace {

namespace fs = std::filesystem;
using hostile::Behaviour;
using hostile::HostileServer;
using hostile::Plan;

constexpr int kTimeout = 1;     // seconds, for every call here
constexpr double kSlack = 0.6;  // seconds a call may take past its time-out

const char kEnvelopeStart[] =
    "<?xml version='1.0' encoding='utf-8'?><soap:Envelope xmlns:soap='http://www.w3.org/2003/05/soap-envelope'"
    " xmlns:p='http://127.0.0.1/HallWebService/'><soap:Body>";
const char kEnvelopeEnd[] = "</soap:Body></soap:Envelope>";

// A profile answer whose NickName is `filler` x `count`.
Plan ProfileAnswer(const std::string& filler, std::size_t count) {
  Plan plan;
  plan.contentType = "application/soap+xml; charset=utf-8";
  plan.prefix = std::string(kEnvelopeStart) +
                "<p:QueryUerInfoResponse><p:QueryUerInfoResult><p:Account>alice</p:Account><p:NickName>";
  plan.filler = filler;
  plan.fillerCount = count;
  plan.suffix = "</p:NickName><p:Age>30</p:Age></p:QueryUerInfoResult></p:QueryUerInfoResponse>" +
                std::string(kEnvelopeEnd);
  return plan;
}

// A service list of `count` entries like the platform's, the last one named `lastName`.
Plan ServiceList(std::size_t count, const std::string& lastName = "Last") {
  Plan plan;
  plan.contentType = "application/soap+xml; charset=utf-8";
  plan.prefix = std::string(kEnvelopeStart) + "<p:QueryServiceInfoArrayResponse><p:QueryServiceInfoArrayResult>";
  plan.filler =
      "<p:serviceInfo><p:LocalPath>SOFTWARE\\Vendor\\Application</p:LocalPath><p:ServiceID>1001</p:ServiceID>"
      "<p:BSAddress>http://127.0.0.1/app/index.html</p:BSAddress><p:updateUrl>http://127.0.0.1/app/update</p:updateUrl>"
      "<p:BSHelp>http://127.0.0.1/app/help.html</p:BSHelp><p:SimpleDesc>A design application</p:SimpleDesc>"
      "<p:CopyRight>(c) 2024</p:CopyRight><p:Version>4.0.7.0</p:Version><p:BBSUrl>http://127.0.0.1/bbs</p:BBSUrl>"
      "<p:ShopUrl>http://127.0.0.1/shop</p:ShopUrl><p:ID>1001</p:ID><p:Name>Beams</p:Name><p:Level>3</p:Level>"
      "<p:ParentID>2</p:ParentID><p:OrderNum>5</p:OrderNum></p:serviceInfo>";
  plan.fillerCount = count - 1;
  plan.suffix = "<p:serviceInfo><p:ID>9</p:ID><p:Name>" + lastName +
                "</p:Name></p:serviceInfo></p:QueryServiceInfoArrayResult></p:QueryServiceInfoArrayResponse>" +
                std::string(kEnvelopeEnd);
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
    const char* home = std::getenv("HOME");
    dir_ = fs::path(home ? home : "/tmp") / "hostile" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    g_LogFile.SetFileName((dir_ / "pgw.log").c_str());
    // The fall-back is the same server, so each engine call meets it twice.
    const std::string url = server_.Url("/VelkHome2/Service.asmx");
    std::ofstream(dir_ / "AppConfig.ini") << "[ProfileGateway]\nUserID=svc\nPassWord=0123456789abcdef0123456789abcdef\n"
                                          << "FallbackURL=" << url << "\n[UserService]\nhostile=" << url << "\n";
    ASSERT_TRUE(LoadProfileGateway((dir_ / "AppConfig.ini").string()));
    ASSERT_TRUE(SetSoapCallLimits(g_pUserWebService->soap, kTimeout));
    engine_ = static_cast<IUserServiceEngine*>(
        CreateComponent<CUserServiceEngine>(&IID_IUserServiceEngine, VER_IUserServiceEngine));
    ASSERT_NE(engine_, nullptr);
  }
  void TearDown() override {
    if (engine_) engine_->Release();
    UnloadProfileGateway();
  }

  HostileServer server_;
  fs::path dir_;
  IUserServiceEngine* engine_ = nullptr;
};

TEST_F(HostileServerTest, StalledOrDrippingAnswersEndWithinTheTimeOutOfEachAttempt) {
  for (Behaviour behaviour : {Behaviour::Stall, Behaviour::Drip}) {
    Plan plan = ProfileAnswer("n", 2000);
    plan.behaviour = behaviour;
    plan.dripMillis = 50;
    server_.SetPlan(plan);
    const int connectionsBefore = server_.Connections();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine_->QueryUserInfo("alice"), nullptr);
    const int attempts = server_.Connections() - connectionsBefore;
    EXPECT_GE(attempts, 1);  // the address and the fall-back, or the fall-back alone
    EXPECT_LT(SecondsSince(start), attempts * kTimeout + kSlack);
  }
}

// A text longer than the hall's field for it fails the call, and a huge one is not read to its
// end; one that fits passes.
TEST_F(HostileServerTest, OversizedTextsFailTheCallAndAreNotKept) {
  server_.SetPlan(ProfileAnswer("n", TEXT_BOUND_DEFAULT));
  tagUserInfo* info = engine_->QueryUserInfo("alice");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->NickName.size(), TEXT_BOUND_DEFAULT);

  struct Case {
    std::string filler;
    std::size_t count;
  };
  for (const Case& c : {Case{"n", TEXT_BOUND_DEFAULT + 1}, Case{"\xE5\xBC\xA0", 200}, Case{"nnnnnnnnnn", 20 * 1024 * 1024}}) {
    SCOPED_TRACE(c.count);
    server_.SetPlan(ProfileAnswer(c.filler, c.count));
    const std::size_t sentBefore = server_.BytesSent();
    EXPECT_EQ(engine_->QueryUserInfo("alice"), nullptr);
    EXPECT_TRUE(g_pUserInfo->NickName.empty());
    EXPECT_LT(server_.BytesSent() - sentBefore, 32u * 1024 * 1024);
  }
}

TEST_F(HostileServerTest, OversizedBodyFailsTheCallWithoutReadingItAll) {
  Plan plan = ProfileAnswer("n", 10);
  plan.prefix = std::string(kEnvelopeStart) + std::string(1024, ' ');
  plan.filler = std::string(1024, ' ');
  plan.fillerCount = 100 * 1024;  // 100 MB of blanks before the answer element
  plan.suffix = ProfileAnswer("n", 10).prefix.substr(sizeof kEnvelopeStart - 1) + "nick" + ProfileAnswer("n", 0).suffix;
  server_.SetPlan(plan);
  EXPECT_EQ(engine_->QueryUserInfo("alice"), nullptr);
  EXPECT_LT(server_.BytesSent(), 32u * 1024 * 1024);

  plan.fillerCount = 100;  // the same answer, small enough
  server_.SetPlan(plan);
  tagUserInfo* info = engine_->QueryUserInfo("alice");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->NickName, "nick");
}

// A long list passes whole; one name past the text bound fails the list and keeps the last good
// one. A name longer than a tree node holds still passes: the hall cuts it.
TEST_F(HostileServerTest, ALongServiceListPassesAndAnOverlongNameFailsIt) {
  // Some 80 MB to read: the call needs more than the short time-out of the other cases.
  ASSERT_TRUE(SetSoapCallLimits(g_pUserWebService->soap, 30));
  server_.SetPlan(ServiceList(100000));
  std::vector<tagServiceInfo>* list = engine_->QueryServiceInfoArray();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 100000u);
  EXPECT_EQ(list->front().BSAddress, "http://127.0.0.1/app/index.html");
  EXPECT_EQ(list->back().Name, "Last");

  server_.SetPlan(ServiceList(10, std::string(TEXT_BOUND_DEFAULT + 1, 'x')));
  EXPECT_EQ(engine_->QueryServiceInfoArray(), nullptr);
  EXPECT_EQ(g_pServiceInfoArray->size(), 100000u);
  server_.SetPlan(ServiceList(10, std::string(TEXT_BOUND_DEFAULT, 'x')));
  ASSERT_NE(engine_->QueryServiceInfoArray(), nullptr);
  EXPECT_EQ(g_pServiceInfoArray->size(), 10u);
}

// The server drops the connection while the profile is still being sent: the update fails, and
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
  g_pUserWebService->soap->sndbuf = 4096;
  tagUserInfo info;
  info.WorkPlace.assign(256 * 1024, 'w');
  for (int i = 0; i < 3; ++i) EXPECT_EQ(engine_->UpdateUserInfo(&info), 1);
  sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(g_sigpipes.load(), 0);
}

}  // namespace
