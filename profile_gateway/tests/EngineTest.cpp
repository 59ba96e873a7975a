// The engine and its client against the stand-in's user web service over loopback: the records
// each operation fills (UTF-8 on the wire, GBK in the records), the cache rules, fail-over with
// its log lines, the header on every request, and the web proxy with credentials.
#include "profile_gateway/ProfileGateway.h"
#include "profile_gateway/ResultCache.h"
#include "profile_gateway/UserServiceEngine.h"
#include "tools/platform_sim/PlatformSim.h"
#include "tools/platform_sim/UserService.h"

#include "common/AppConfig.h"
#include "common/LogFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

VELK_DEFINE_LOG_FILE("pgw.log");

namespace {

namespace fs = std::filesystem;
using platform_sim::FaultKind;
using platform_sim::PlatformSim;

// Has to equal the digest in Seed(), because Load writes it as the client's password and the
// simulator refuses requests that carry another one.
const char* kDigest = "0123456789abcdef0123456789abcdef";

// The seed is UTF-8 (u8 literals: narrow ones are GBK in this build).
std::string Seed() {
  // The cast is needed where u8 literals have the type char8_t, which does not convert to const
  // char*. Several entries leave attributes out, so that tests can see an absent element become
  // empty text in a record: the second profile has no Email, the second service no ShopUrl.
  return reinterpret_cast<const char*>(
      u8"<seed><userService account='svc' digest='0123456789abcdef0123456789abcdef'"
      u8" newestUpdateTime='2024-05-06 07:08:09'>"
      u8"<proxy user='puser' password='ppass'/>"
      u8"<profile Account='alice' Sex='2' Age='30' FaceName='f.png' Email='a@example.test'"
      u8" QQ='12345' WorkPlace='设计院' NickName='张三' Quotation='你好' Province='1' City='2'"
      u8" District='3' ImageID='7' LastUpdateDateTime='2021-03-04T05:06:07Z'/>"
      u8"<profile Account='李四' NickName='四'/>"
      u8"<service ID='1' Name='结构设计' Level='1' ParentID='0' OrderNum='1' ShopUrl='http://127.0.0.1/s'/>"
      u8"<service ID='2' Name='Beams' Level='2' ParentID='1' OrderNum='2' BSHelp=''/>"
      u8"<clientVersion LastUpdateTime='2024-01-01' Version='2.1.0' UpdateInfo='修复' UpdateURL='http://127.0.0.1/setup.exe'/>"
      u8"<appVersion ServiceID='5' LowestVersion='1.0' LastestVersion='1.2' LocalPath='SOFTWARE\\A'/>"
      u8"<appVersion ServiceID='6' LowestVersion='0' LastestVersion='3.0'/>"
      u8"</userService></seed>");
}

// Binary mode keeps the carriage returns, which LogLines removes itself. A file that does not
// exist reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own directory, log file and simulator. SetUp does not create the engine: a
// test first calls Load or LoadOne, or writes its own settings file, and only then is engine_
// usable. TearDown releases the engine before it unloads the library state behind it.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::getenv("HOME") ? std::getenv("HOME") : fs::temp_directory_path().string();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(home_) / "engine" / (std::string(info->test_suite_name()) + "." + info->name());
    // Tests compare the whole log, so lines left by an earlier run would make them fail.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    logPath_ = (dir_ / "pgw.log").string();
    // Comes before the settings are loaded, because the client can already log on its first
    // address pick, as it does when no address is configured.
    g_LogFile.SetFileName(logPath_.c_str());
    sim_ = StartSim();
  }

  void TearDown() override {
    // Still null when a test does not load an engine or loading failed before one was created.
    if (engine_) engine_->Release();
    UnloadProfileGateway();
  }

  std::unique_ptr<PlatformSim> StartSim() {
    auto sim = std::make_unique<PlatformSim>();
    // EXPECT instead of ASSERT, because a failing ASSERT returns without a value and so works only
    // in functions returning void.
    EXPECT_TRUE(sim->State().seed.load_string(Seed().c_str()));
    EXPECT_TRUE(sim->Start({}));
    return sim;
  }

  static std::string UrlOf(PlatformSim& sim) { return sim.Url(platform_sim::kUserServicePath); }
  static std::string DeadUrl() {
    return "http://127.0.0.1:" + std::to_string(platform_sim::UnusedLoopbackPort()) +
           platform_sim::kUserServicePath;
  }

  // Writes AppConfig.ini (the given extra text after the client's own settings) and loads the
  // library state from it.
  void Load(const std::string& services, const std::string& extra = "",
            const std::string& fallback = "") {
    std::ofstream ini(dir_ / "AppConfig.ini", std::ios::binary);
    ini << "[ProfileGateway]\nUserID=svc\nPassWord=" << kDigest << "\n";
    // Without a fall-back from the test, a dead address is written. Leaving the key empty would
    // make the client use its built-in default, and the test would then depend on what happens to
    // listen there.
    ini << "FallbackURL=" << (fallback.empty() ? DeadUrl() : fallback) << "\n";
    if (!services.empty()) ini << "[UserService]\n" << services;
    ini << extra;
    // Closing flushes the text to disk before the library reads the file.
    ini.close();
    ASSERT_TRUE(LoadProfileGateway((dir_ / "AppConfig.ini").string()));
    engine_ = static_cast<IUserServiceEngine*>(
        CreateComponent<CUserServiceEngine>(&IID_IUserServiceEngine, VER_IUserServiceEngine));
    ASSERT_NE(nullptr, engine_);
  }
  // One address, and the same stand-in as the fall-back, so a failed call leaves the next one
  // a working endpoint. A failure planned for both attempts uses Fail().
  void LoadOne() { Load("main=" + UrlOf(*sim_) + "\n", "", UrlOf(*sim_)); }

  // Log lines without their time stamps.
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(logPath_));
    std::string line;
    while (std::getline(in, line)) {
      // getline splits at the line feed only, so a carriage return before it is still in the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The mark is two bytes in the log's code page, hence the step of 2 past it. A line without
      // the mark is kept whole.
      auto close = line.find("\xA1\xBF");  // end of the time stamp
      lines.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return lines;
  }

  // A new plan replaces whatever is left of an earlier one for the same operation, and `remaining`
  // is the number of requests it applies to. The lock is needed because the simulator works on the
  // same state while it answers.
  void Plan(PlatformSim& sim, const std::string& op, FaultKind kind, const std::string& body = "",
            int remaining = 1) {
    platform_sim::FaultSpec f;
    f.kind = kind;
    f.remaining = remaining;
    f.body = body;
    f.httpStatus = 200;
    std::lock_guard<std::mutex> lock(sim.State().mutex);
    sim.State().faults[op] = f;
  }

  // Two, because a failing call after LoadOne makes two attempts: one on the address `main`, one
  // on the fall-back, which is the same simulator. With one planned failure the second attempt
  // would succeed. Once `main` has been dropped, a later failing call makes a single attempt and
  // leaves one planned failure over, so plan anew before expecting success from that operation.
  void Fail(const std::string& op, FaultKind kind, const std::string& body = "") {
    Plan(*sim_, op, kind, body, 2);
  }

  // Returns a copy taken under the lock, so a test can inspect it without holding up the
  // simulator.
  std::vector<platform_sim::LoggedRequest> Requests(PlatformSim& sim) {
    std::lock_guard<std::mutex> lock(sim.State().mutex);
    return sim.State().requests;
  }

  std::string home_;
  fs::path dir_;
  std::string logPath_;
  std::unique_ptr<PlatformSim> sim_;
  IUserServiceEngine* engine_ = nullptr;
};

// Builds a SOAP 1.2 envelope. The body may use the prefixes `p` for the service's elements and
// `xsi` for nil entries, since both are declared here.
std::string Envelope(const std::string& body) {
  return "<?xml version='1.0' encoding='utf-8'?>"
         "<soap:Envelope xmlns:soap='http://www.w3.org/2003/05/soap-envelope'"
         " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'"
         " xmlns:p='http://127.0.0.1/HallWebService/'><soap:Body>" +
         body + "</soap:Body></soap:Envelope>";
}

// These defaults belong to a newly built record. A cache cleared after a query without a result
// holds zeros instead, as QueryUserInfoWithoutResultClearsTheCache checks.
TEST(RecordTest, UserInfoDefaultsToTheHomeRegion) {
  tagUserInfo info;
  EXPECT_EQ(24, info.Province);
  EXPECT_EQ(311, info.City);
  EXPECT_EQ(2596, info.District);
  EXPECT_EQ(0, info.Age);
  EXPECT_EQ(0, info.LastUpdateDateTime);
}

TEST_F(EngineTest, InterfaceAndVersions) {
  LoadOne();
  EXPECT_TRUE(engine_->IsValid());
  // The lowest byte of the requested version may be high, but one step up in the byte beside it is
  // refused. IUnknownEx stands one step further there: it accepts 0x01010100 and refuses
  // 0x01010200.
  EXPECT_EQ(engine_, engine_->QueryInterface(IID_IUserServiceEngine, 0x010100FF));
  EXPECT_EQ(nullptr, engine_->QueryInterface(IID_IUserServiceEngine, 0x01010100));
  EXPECT_NE(nullptr, engine_->QueryInterface(IID_IUnknownEx, 0x01010100));
  EXPECT_EQ(nullptr, engine_->QueryInterface(IID_IUnknownEx, 0x01010200));
  EXPECT_EQ(nullptr, CreateComponent<CUserServiceEngine>(&IID_IUserServiceEngine, 0x01020000));
}

TEST_F(EngineTest, QueryUserInfoConvertsEveryField) {
  LoadOne();
  tagUserInfo* info = engine_->QueryUserInfo("alice");
  ASSERT_NE(nullptr, info);
  // The result is the cache record itself, so the second query below overwrites what `info` points
  // to. Values of the first answer have to be checked before it.
  EXPECT_EQ(g_pUserInfo, info);
  EXPECT_EQ("alice", info->Account);
  EXPECT_EQ("2", info->Sex);
  EXPECT_EQ(30, info->Age);
  EXPECT_EQ("f.png", info->FaceName);
  EXPECT_EQ("a@example.test", info->Email);
  EXPECT_EQ("12345", info->QQ);
  EXPECT_EQ("设计院", info->WorkPlace);  // GBK in the record
  EXPECT_EQ("张三", info->NickName);
  EXPECT_EQ("你好", info->Quotation);
  // The seed's 2021-03-04T05:06:07Z in seconds: 18,690 days of 86,400 seconds make 1,614,816,000,
  // and 05:06:07 adds 18,367.
  EXPECT_EQ(1614834367, info->LastUpdateDateTime);
  EXPECT_EQ(1, info->Province);
  EXPECT_EQ(2, info->City);
  EXPECT_EQ(3, info->District);
  EXPECT_EQ("7", info->ImageID);

  // A Chinese account travels as UTF-8.
  info = engine_->QueryUserInfo("李四");
  ASSERT_NE(nullptr, info);
  EXPECT_EQ("四", info->NickName);
  // This profile has no Email, so text left over from alice's record would show here.
  EXPECT_EQ("", info->Email);
  EXPECT_NE(std::string::npos,
            Requests(*sim_).back().body.find(
                reinterpret_cast<const char*>(u8"<ns1:userAccount>李四</ns1:userAccount>")));

  EXPECT_EQ(std::vector<std::string>({"[PGW]address：main，QueryUerInfo success！",
                                      "[PGW]address：main，QueryUerInfo success！"}),
            LogLines());
}

TEST_F(EngineTest, QueryUserInfoWithoutResultClearsTheCache) {
  LoadOne();
  ASSERT_NE(nullptr, engine_->QueryUserInfo("alice"));
  // The request count is compared afterwards to prove that null and unconvertible accounts are
  // refused before anything is sent.
  std::size_t before = Requests(*sim_).size();
  EXPECT_EQ(nullptr, engine_->QueryUserInfo(nullptr));
  EXPECT_EQ(nullptr, engine_->QueryUserInfo("\x81"));  // not GBK: never sent as broken UTF-8
  EXPECT_EQ(before, Requests(*sim_).size());

  EXPECT_EQ(nullptr, engine_->QueryUserInfo("nobody"));  // the answer has no result element
  EXPECT_EQ("", g_pUserInfo->Account);
  // Zero, not the 24, 311 and 2596 that a new tagUserInfo starts with.
  EXPECT_EQ(0, g_pUserInfo->Province);
  EXPECT_EQ(0, g_pUserInfo->City);
  EXPECT_EQ(0, g_pUserInfo->District);
}

TEST_F(EngineTest, UpdateUserInfoSendsWholeProfileAndCachesIt) {
  LoadOne();
  tagUserInfo info;
  info.Account = "alice";
  // An empty field is sent as an empty element and not left out, so it erases the stored name; the
  // query further down reads back an empty NickName.
  info.NickName = "";
  info.WorkPlace = "新单位";
  info.Age = 31;
  info.LastUpdateDateTime = 1614834367;
  // Zero means stored. One covers the other outcomes tested here: the service answering false, a
  // null record and text that cannot be converted.
  EXPECT_EQ(0, engine_->UpdateUserInfo(&info));

  const std::string body = Requests(*sim_).back().body;
  EXPECT_NE(std::string::npos, body.find("<ns1:NickName/>")) << body;
  EXPECT_NE(std::string::npos,
            body.find(reinterpret_cast<const char*>(u8"<ns1:WorkPlace>新单位</ns1:WorkPlace>")));
  EXPECT_NE(std::string::npos,
            body.find("<ns1:LastUpdateDateTime>2021-03-04T05:06:07Z</ns1:LastUpdateDateTime>"));
  // The test never sets Province; 24 is the record's default and travels like any other value.
  EXPECT_NE(std::string::npos, body.find("<ns1:Province>24</ns1:Province>"));
  // Checked before the next query, which would fill the cache itself and hide an update that did
  // not.
  EXPECT_EQ("新单位", g_pUserInfo->WorkPlace);

  // The stand-in stored it: the next query shows it.
  tagUserInfo* read = engine_->QueryUserInfo("alice");
  ASSERT_NE(nullptr, read);
  EXPECT_EQ("新单位", read->WorkPlace);
  EXPECT_EQ("", read->NickName);
  EXPECT_EQ(31, read->Age);

  info.Account = "nobody";  // the service answers false
  EXPECT_EQ(1, engine_->UpdateUserInfo(&info));
  EXPECT_EQ(1, engine_->UpdateUserInfo(nullptr));
}

TEST_F(EngineTest, UpdateUserInfoRefusesTextThatCannotBeConverted) {
  LoadOne();
  tagUserInfo info;
  info.Account = "alice";
  info.NickName = "\x81";  // a lead byte without its trail: no GBK character
  std::size_t before = Requests(*sim_).size();
  // One field that cannot be converted stops the whole update; the valid fields are not sent
  // without it.
  EXPECT_EQ(1, engine_->UpdateUserInfo(&info));
  EXPECT_EQ(before, Requests(*sim_).size()) << "nothing may be sent";
  tagUserInfo* stored = engine_->QueryUserInfo("alice");
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ("张三", stored->NickName);
}

TEST_F(EngineTest, ServiceListHoldsOnlyTheLatestAnswer) {
  LoadOne();
  std::vector<tagServiceInfo>* list = engine_->QueryServiceInfoArray();
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(2u, list->size());
  EXPECT_EQ("结构设计", (*list)[0].Name);
  EXPECT_EQ("http://127.0.0.1/s", (*list)[0].ShopUrl);
  EXPECT_EQ("1", (*list)[0].Level);
  EXPECT_EQ("", (*list)[1].ShopUrl);
  EXPECT_EQ("1", (*list)[1].ParentID);

  // The nil entry is skipped, and the other one replaces the two from the first answer, so the
  // size becomes 1, neither 2 nor 3. The vector object stays the same, which is why `list` can
  // still be used.
  Plan(*sim_, "QueryServiceInfoArray", FaultKind::Custom,
       Envelope("<p:QueryServiceInfoArrayResponse><p:QueryServiceInfoArrayResult>"
                "<p:serviceInfo xsi:nil='true'/><p:serviceInfo><p:ID>9</p:ID></p:serviceInfo>"
                "</p:QueryServiceInfoArrayResult></p:QueryServiceInfoArrayResponse>"));
  EXPECT_EQ(list, engine_->QueryServiceInfoArray());
  ASSERT_EQ(1u, list->size());
  EXPECT_EQ("9", (*list)[0].ID);

  // A failed call keeps what the last good one left.
  Fail("QueryServiceInfoArray", FaultKind::SoapFault);
  EXPECT_EQ(nullptr, engine_->QueryServiceInfoArray());
  ASSERT_EQ(1u, list->size());
  // An empty response element is a readable answer without a result. The call therefore succeeds
  // on its first attempt, and the engine returns null because there is no list, again leaving the
  // cached one alone.
  Fail("QueryServiceInfoArray", FaultKind::Custom, Envelope("<p:QueryServiceInfoArrayResponse/>"));
  EXPECT_EQ(nullptr, engine_->QueryServiceInfoArray());
  EXPECT_EQ(1u, list->size());
}

// 200,000 entries, twice the SOAP runtime's default bound, load in order, and so does a versions
// list of that length.
TEST_F(EngineTest, ListsOfTwoHundredThousandEntriesLoad) {
  LoadOne();
  const int count = 200000;
  std::string services, versions;
  for (int i = 1; i <= count; ++i) {
    const std::string id = std::to_string(i);
    services += "<p:serviceInfo><p:ID>" + id + "</p:ID><p:Name>s" + id + "</p:Name><p:Level>3</p:Level></p:serviceInfo>";
    versions += "<p:AppVersion><p:ServiceID>" + id + "</p:ServiceID></p:AppVersion>";
  }
  // Planned for one request only: if this answer were refused, the retry would get the seed's two
  // entries and the size check would fail.
  Plan(*sim_, "QueryServiceInfoArray", FaultKind::Custom,
       Envelope("<p:QueryServiceInfoArrayResponse><p:QueryServiceInfoArrayResult>" + services +
                "</p:QueryServiceInfoArrayResult></p:QueryServiceInfoArrayResponse>"));
  std::vector<tagServiceInfo>* list = engine_->QueryServiceInfoArray();
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(static_cast<size_t>(count), list->size());
  EXPECT_EQ("1", list->front().ID);
  // Index 100,000 is entry number 100,001, the first one past the runtime's default bound, so its
  // name shows that nothing was lost or shifted there.
  EXPECT_EQ("s100001", (*list)[100000].Name);
  EXPECT_EQ(std::to_string(count), list->back().ID);
  Plan(*sim_, "GetAllAppVersionInfo", FaultKind::Custom,
       Envelope("<p:GetAllAppVersionInfoResponse><p:GetAllAppVersionInfoResult>" + versions +
                "</p:GetAllAppVersionInfoResult></p:GetAllAppVersionInfoResponse>"));
  std::vector<tagAppVersion>* bounds = engine_->GetAllAppVersionInfo();
  ASSERT_NE(nullptr, bounds);
  ASSERT_EQ(static_cast<size_t>(count), bounds->size());
  EXPECT_EQ(std::to_string(count), bounds->back().ServiceID);
  for (const std::string& line : LogLines()) EXPECT_EQ(std::string::npos, line.find("failure")) << line;
}

TEST_F(EngineTest, VersionsAndTheirCache) {
  LoadOne();
  tagClientVersion* client = engine_->GetClientVersionInfo();
  ASSERT_NE(nullptr, client);
  EXPECT_EQ("2.1.0", client->Version);
  EXPECT_EQ("修复", client->UpdateInfo);
  EXPECT_EQ("http://127.0.0.1/setup.exe", client->UpdateURL);
  Fail("GetClientVersionInfo", FaultKind::HttpError);
  EXPECT_EQ(nullptr, engine_->GetClientVersionInfo());
  // Unlike the service list, which survives a failed call, this record is empty after one.
  EXPECT_EQ("", g_pClientVersion->Version);  // cleared before the call

  // Both planned failures are used up and no address is left, so from here on the calls go through
  // the fall-back, which reaches the same simulator.
  std::vector<tagAppVersion>* all = engine_->GetAllAppVersionInfo();
  ASSERT_NE(nullptr, all);
  ASSERT_EQ(2u, all->size());
  EXPECT_EQ("1.0", (*all)[0].LowestVersion);
  EXPECT_EQ("SOFTWARE\\A", (*all)[0].LocalPath);
  EXPECT_EQ("0", (*all)[1].LowestVersion);

  tagAppVersion* one = engine_->GetAppVersionInfo(6);
  ASSERT_NE(nullptr, one);
  EXPECT_EQ("3.0", one->LastestVersion);
  EXPECT_EQ(nullptr, engine_->GetAppVersionInfo(77));  // no result element
  // Emptied by the lookup of 77; before it, the cache held version 3.0 of service 6.
  EXPECT_EQ("", g_pAppVersion->LastestVersion);
  std::size_t before = Requests(*sim_).size();
  // An ID of 0 is refused without a request, as the unchanged count shows.
  EXPECT_EQ(nullptr, engine_->GetAppVersionInfo(0));
  EXPECT_EQ(before, Requests(*sim_).size());
}

TEST_F(EngineTest, NewestUpdateTimeStaysInsideTheBuffer) {
  LoadOne();
  char buffer[NEWEST_UPDATE_TIME_SIZE];
  engine_->GetNewestUpdateTime(buffer, sizeof buffer);
  EXPECT_STREQ("2024-05-06 07:08:09", buffer);

  char small[16];
  std::memset(small, 'x', sizeof small);
  // The time has 19 characters and needs 20 bytes with its terminator, more than the 8 offered.
  // The caller gets an empty string, not a shortened time, and the loop shows that only the first
  // byte was written.
  engine_->GetNewestUpdateTime(small, 8);
  EXPECT_STREQ("", small);
  for (int i = 1; i < 16; ++i) EXPECT_EQ('x', small[i]) << i;
  engine_->GetNewestUpdateTime(nullptr, 8);  // nothing happens

  Fail("GetNewestUpdateTime", FaultKind::Malformed);
  engine_->GetNewestUpdateTime(buffer, sizeof buffer);
  // The method returns nothing, so a failure is reported as text in the same buffer. This text
  // takes 43 bytes in GBK, 44 with the terminator, and the buffer has to be at least that large.
  EXPECT_STREQ("读取大厅最近一次更新时间时发生WEB服务异常！", buffer);
}

TEST_F(EngineTest, AnswersThatFailTheCall) {
  LoadOne();
  // A correct body, used twice: in the SOAP 1.1 envelope it has to fail, in the 1.2 envelope at
  // the end it has to pass, so the envelope alone decides.
  const std::string ok = "<p:GetClientVersionInfoResponse><p:GetClientVersionInfoResult>"
                         "<p:Version>1</p:Version></p:GetClientVersionInfoResult>"
                         "</p:GetClientVersionInfoResponse>";
  const std::pair<const char*, std::string> cases[] = {
      {"soap 1.1", "<?xml version='1.0'?><s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'"
                   " xmlns:p='http://127.0.0.1/HallWebService/'><s:Body>" + ok + "</s:Body></s:Envelope>"},
      {"malformed", "<soap:Envelope><soap:Body><x>"},
      {"other response", Envelope("<p:GetAllAppVersionInfoResponse/>")},
  };
  for (const auto& [name, body] : cases) {
    // The first case loses the only address, so the later ones make one attempt each. What a case
    // leaves planned is replaced by the next Fail, and at the end by Plan.
    Fail("GetClientVersionInfo", FaultKind::Custom, body);
    EXPECT_EQ(nullptr, engine_->GetClientVersionInfo()) << name;
  }
  Plan(*sim_, "GetClientVersionInfo", FaultKind::Custom, Envelope(ok));
  EXPECT_NE(nullptr, engine_->GetClientVersionInfo());
}

TEST_F(EngineTest, HeaderOnEveryRequestAlsoAfterAnswersWithHeaders) {
  {
    // The inner block releases the lock before any call is made; Requests takes the same mutex
    // further down.
    std::lock_guard<std::mutex> lock(sim_->State().mutex);
    sim_->State().answerWithHeader = true;
  }
  LoadOne();
  // The stand-in refuses any request without the block (a Sender fault).
  EXPECT_NE(nullptr, engine_->GetClientVersionInfo());
  // This call and the next follow an answer with a header of its own, which replaced the client's
  // record in the context. They pass only because Call puts that record back before each attempt.
  EXPECT_NE(nullptr, engine_->QueryServiceInfoArray());
  EXPECT_NE(nullptr, engine_->GetAllAppVersionInfo());
  for (const auto& r : Requests(*sim_)) {
    EXPECT_NE(std::string::npos,
              r.body.find(std::string("<ns1:PassWord>") + kDigest + "</ns1:PassWord>"))
        << r.operation;
  }
}

TEST_F(EngineTest, WrongHeaderSettingsAreRefusedByTheService) {
  // Written by hand because Load always writes the matching digest. The fall-back is dead, so
  // after the refusal no other endpoint can make the call succeed.
  std::ofstream ini(dir_ / "AppConfig.ini", std::ios::binary);
  ini << "[ProfileGateway]\nUserID=svc\nPassWord=ffffffffffffffffffffffffffffffff\n"
      << "FallbackURL=" << DeadUrl() << "\n[UserService]\nmain=" << UrlOf(*sim_) << "\n";
  ini.close();
  ASSERT_TRUE(LoadProfileGateway((dir_ / "AppConfig.ini").string()));
  engine_ = static_cast<IUserServiceEngine*>(
      CreateComponent<CUserServiceEngine>(&IID_IUserServiceEngine, VER_IUserServiceEngine));
  EXPECT_EQ(nullptr, engine_->GetClientVersionInfo());
}

TEST_F(EngineTest, DigestMayBeStoredProtected) {
  std::string stored;
  ASSERT_TRUE(ProtectProxyPassword(kDigest, &stored));
  // If the stored form equalled the plain digest, the rest would only repeat the ordinary case.
  ASSERT_NE(kDigest, stored);
  std::ofstream ini(dir_ / "AppConfig.ini", std::ios::binary);
  ini << "[ProfileGateway]\nUserID=svc\nPassWord=" << stored << "\nFallbackURL=" << DeadUrl()
      << "\n[UserService]\nmain=" << UrlOf(*sim_) << "\n";
  ini.close();
  ASSERT_TRUE(LoadProfileGateway((dir_ / "AppConfig.ini").string()));
  engine_ = static_cast<IUserServiceEngine*>(
      CreateComponent<CUserServiceEngine>(&IID_IUserServiceEngine, VER_IUserServiceEngine));
  // Succeeds only when the client turned the stored form back into the digest the simulator
  // expects.
  EXPECT_NE(nullptr, engine_->GetClientVersionInfo());
}

TEST_F(EngineTest, FailOverDropsTheAddressThatFailed) {
  auto other = StartSim();
  Load("first=" + UrlOf(*sim_) + "\nsecond=" + UrlOf(*other) + "\n");
  // Take down whichever the first pick chose.
  std::string down = g_pServiceAddresses->CurrentName();
  std::string up = down == "first" ? "second" : "first";
  (down == "first" ? sim_ : other)->Stop();

  EXPECT_NE(nullptr, engine_->QueryServiceInfoArray());
  EXPECT_NE(nullptr, engine_->QueryServiceInfoArray());
  // Three lines for two calls: the first call fails over, and the second starts at the surviving
  // address without trying the dropped one again.
  EXPECT_EQ(std::vector<std::string>({"[PGW]address：" + down + "，QueryServiceInfoArray failure！",
                                      "[PGW]address：" + up + "，QueryServiceInfoArray success！",
                                      "[PGW]address：" + up + "，QueryServiceInfoArray success！"}),
            LogLines());
}

TEST_F(EngineTest, AllAddressesDownThenTheFallBack) {
  Load("a=" + DeadUrl() + "\nb=" + DeadUrl() + "\nc=" + DeadUrl() + "\n");
  EXPECT_EQ(nullptr, engine_->GetAllAppVersionInfo());
  std::vector<std::string> lines = LogLines();
  // Three failed addresses, the notice that none is left, and the failed attempt on the fall-back
  // make five lines.
  ASSERT_EQ(5u, lines.size());
  std::vector<std::string> named(lines.begin(), lines.begin() + 3);
  // The addresses may be tried in any order, so the names are sorted before comparing.
  std::sort(named.begin(), named.end());
  EXPECT_EQ(std::vector<std::string>({"[PGW]address：a，GetAllAppVersionInfo failure！",
                                      "[PGW]address：b，GetAllAppVersionInfo failure！",
                                      "[PGW]address：c，GetAllAppVersionInfo failure！"}),
            named);
  EXPECT_EQ("[PGW]找不到有效服务地址！", lines[3]);
  // The name is empty because the fall-back is not an entry of the address list.
  EXPECT_EQ("[PGW]address：，GetAllAppVersionInfo failure！", lines[4]);

  // The fall-back stays in use and is tried once per call.
  EXPECT_EQ(nullptr, engine_->GetAllAppVersionInfo());
  // Only one line more: with no address left, Call returns after the failed attempt and does not
  // pick again, so the notice is not repeated.
  EXPECT_EQ(6u, LogLines().size());
}

TEST_F(EngineTest, NoAddressConfiguredUsesTheFallBack) {
  Load("", "", UrlOf(*sim_));
  EXPECT_NE(nullptr, engine_->GetClientVersionInfo());
  // The notice comes from the pick made when the client is constructed, ahead of the call's own
  // line.
  EXPECT_EQ(std::vector<std::string>({"[PGW]找不到有效服务地址！",
                                      "[PGW]address：，GetClientVersionInfo success！"}),
            LogLines());
}

TEST_F(EngineTest, WebProxyWithCredentials) {
  // The stand-in plays the proxy too: the request names the whole URL of the service.
  std::string proxy = "[PROXY]\nIsUseProxy=1\nHOST=127.0.0.1\nPORT=" + std::to_string(sim_->Port()) +
                      "\nIsCheckUser=1\nUID=puser\nPSW=ppass\n";
  Load("main=http://127.0.0.1:" + std::to_string(sim_->Port()) + platform_sim::kUserServicePath + "\n",
       proxy);
  EXPECT_NE(nullptr, engine_->GetClientVersionInfo());
  auto requests = Requests(*sim_);
  ASSERT_FALSE(requests.empty());
  // A missing header counts as an empty string, so the comparison fails normally instead of
  // throwing.
  EXPECT_EQ("Basic cHVzZXI6cHBhc3M=", requests.back().Header("Proxy-Authorization").value_or(""));
}

TEST_F(EngineTest, WebProxyRefusingTheCredentials) {
  // Only the password differs from the proxy account in the seed, so the refusal can be put down
  // to the credentials.
  std::string proxy = "[PROXY]\nIsUseProxy=1\nHOST=127.0.0.1\nPORT=" + std::to_string(sim_->Port()) +
                      "\nIsCheckUser=1\nUID=puser\nPSW=wrong\n";
  Load("main=" + UrlOf(*sim_) + "\n", proxy);
  // Load was given no fall-back and wrote a dead one, so the retry cannot turn the refusal into a
  // success.
  EXPECT_EQ(nullptr, engine_->GetClientVersionInfo());
}

}  // namespace
