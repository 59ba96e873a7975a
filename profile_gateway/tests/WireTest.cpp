// The generated user service classes and the binding's stubs, against the stand-in over
// loopback: what a request carries, and how answers of every shape are read.
#include "profile_gateway/ServiceSoap.h"
#include "tools/platform_sim/PlatformSim.h"
#include "tools/platform_sim/UserService.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <string>
#include <vector>

using namespace UserSoap;

namespace {

// One account, one profile and one client version. The account and digest match the credentials
// SetUp puts in the header block, and clientVersion has no UpdateInfo, which the first test
// expects to come back as a null pointer.
const char* kSeed =
    "<seed><userService account='svc' digest='0123456789abcdef0123456789abcdef'>"
    "<profile Account='alice' Sex='1' Age='30' NickName='al' Province='1' City='2' District='3'"
    " LastUpdateDateTime='2021-03-04T05:06:07Z'/>"
    "<clientVersion Version='2.0.1' UpdateURL='http://127.0.0.1/setup.exe'/>"
    "</userService></seed>";

// The fixture owns everything the raw pointers below lead to: the endpoint points into url_,
// header_ points to block_, and block_ points into userId_ and password_. Members are destroyed in
// reverse order, so the proxy goes before its address and the server.
class WireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed is loaded before Start, while no request can be reading the state yet, so this
    // needs no lock.
    ASSERT_TRUE(sim_.State().seed.load_string(kSeed));
    ASSERT_TRUE(sim_.Start({}));
    url_ = sim_.Url(platform_sim::kUserServicePath);
    // The proxy keeps only the pointer, so url_ must not be changed while the endpoint refers to
    // it.
    proxy_.endpoint = url_.c_str();
    userId_ = "svc";
    password_ = "0123456789abcdef0123456789abcdef";
    // The block borrows the strings' buffers. Assigning to userId_ or password_ later could leave
    // it pointing at freed memory.
    block_.UserID = userId_.data();
    block_.PassWord = password_.data();
    header_.ns1__MySoapHeader_ = &block_;
  }

  // Attaches the header block again: reading an answer replaces the context's header record.
  void Attach() {
    // These two calls free all that the context allocated for the last answer, so read results
    // before the next Attach: pointers still held in an earlier response object dangle from here
    // until a new call fills it.
    soap_destroy(proxy_.soap);
    soap_end(proxy_.soap);
    // With this flag char* texts are UTF-8 in both directions. Without it the Chinese texts in the
    // list tests would not come back as the bytes they expect.
    soap_set_imode(proxy_.soap, SOAP_C_UTFSTRING);
    soap_set_omode(proxy_.soap, SOAP_C_UTFSTRING);
    proxy_.soap->header = &header_;
  }

  // Plans the next answer of `op` as this verbatim body.
  void Answer(const std::string& op, const std::string& body, int status = 200) {
    // The plan is keyed by operation name and meant for one request, so each call that needs a
    // special answer plans its own. A second plan for the same operation replaces the first.
    platform_sim::FaultSpec f;
    f.kind = platform_sim::FaultKind::Custom;
    f.remaining = 1;
    f.body = body;
    f.httpStatus = status;
    // The running server works on the same state, so the plan is stored under the state's mutex.
    std::lock_guard<std::mutex> lock(sim_.State().mutex);
    sim_.State().faults[op] = f;
  }

  // Returns a copy made under the lock, so callers may keep it. An empty log gives an empty
  // string, which the last test uses as its sign to go on waiting.
  std::string LastRequestBody() {
    std::lock_guard<std::mutex> lock(sim_.State().mutex);
    return sim_.State().requests.empty() ? "" : sim_.State().requests.back().body;
  }

  platform_sim::PlatformSim sim_;
  std::string url_;
  ServiceSoap proxy_;
  std::string userId_, password_;
  ns1__MySoapHeader block_;
  SOAP_ENV__Header header_;
};

// Wraps a body in a SOAP 1.2 envelope that declares the xsi and p prefixes the bodies below use.
// The header text goes in as it is, so it must bring its own soap:Header element; by default there
// is none.
std::string Envelope(const std::string& body, const std::string& header = "") {
  return "<?xml version='1.0' encoding='utf-8'?>"
         "<soap:Envelope xmlns:soap='http://www.w3.org/2003/05/soap-envelope'"
         " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'"
         " xmlns:p='http://127.0.0.1/HallWebService/'>" +
         header + "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

// Two calls on one context show that the credentials go out each time, not just with the first
// request.
TEST_F(WireTest, RequestCarriesHeaderBlockActionAndEmptyOperationElement) {
  for (int call = 0; call < 2; ++call) {  // the second after an answer that had no header
    Attach();
    _ns1__GetClientVersionInfo req;
    _ns1__GetClientVersionInfoResponse resp;
    ASSERT_EQ(SOAP_OK, proxy_.GetClientVersionInfo(&req, &resp)) << call;
    ASSERT_NE(nullptr, resp.GetClientVersionInfoResult);
    EXPECT_EQ("2.0.1", *resp.GetClientVersionInfoResult->Version);
    EXPECT_EQ(nullptr, resp.GetClientVersionInfoResult->UpdateInfo);

    // logged and body refer into the server's log, so the lock is held while they are in use. It
    // ends with the loop turn, before the next call makes the server log again.
    std::lock_guard<std::mutex> lock(sim_.State().mutex);
    const auto& logged = sim_.State().requests.back();
    EXPECT_EQ("GetClientVersionInfo", logged.operation);
    // SOAP 1.2 carries the action as a parameter of Content-Type; the separate SOAPAction header
    // belongs to SOAP 1.1.
    EXPECT_EQ(
        "application/soap+xml; charset=utf-8; "
        "action=\"http://127.0.0.1/HallWebService/GetClientVersionInfo\"",
        logged.Header("Content-Type").value_or(""));
    const std::string& body = logged.body;
    // The match is on exact text, so it also pins the prefixes, the order of the two fields and
    // the absence of blanks between tags.
    EXPECT_NE(std::string::npos,
              body.find("<SOAP-ENV:Header><ns1:MySoapHeader><ns1:UserID>svc</ns1:UserID>"
                        "<ns1:PassWord>0123456789abcdef0123456789abcdef</ns1:PassWord>"
                        "</ns1:MySoapHeader></SOAP-ENV:Header>"))
        << body;
    EXPECT_NE(std::string::npos,
              body.find("<SOAP-ENV:Body><ns1:GetClientVersionInfo></ns1:GetClientVersionInfo>"
                        "</SOAP-ENV:Body>"))
        << body;
  }
}

// An optional element is left out when its pointer is null. The owning form gives each text member
// a string of its own, so even untouched ones are written, as empty elements.
TEST_F(WireTest, OwningProfileWritesEveryElement) {
  Attach();
  // The argument true makes the object allocate its texts, which is why Account can be assigned
  // through its pointer straight away.
  ns1__UserInfo info(true);
  *info.Account = "alice";
  _ns1__UpdateUserInfo req;
  // The request only borrows the profile, which lives on the stack and must outlast the call.
  req.userInfo = &info;
  _ns1__UpdateUserInfoResponse resp;
  ASSERT_EQ(SOAP_OK, proxy_.UpdateUserInfo(&req, &resp));
  EXPECT_TRUE(resp.UpdateUserInfoResult);
  // Untouched numbers are written as 0, and the untouched time 0 as the start of 1970. The
  // elements come in one fixed order.
  EXPECT_NE(std::string::npos,
            LastRequestBody().find(
                "<ns1:userInfo><ns1:LastUpdateDateTime>1970-01-01T00:00:00Z</ns1:LastUpdateDateTime>"
                "<ns1:Account>alice</ns1:Account><ns1:Sex/><ns1:Age>0</ns1:Age>"
                "<ns1:FaceName/><ns1:Email/><ns1:QQ/><ns1:WorkPlace/><ns1:NickName/>"
                "<ns1:Quotation/><ns1:Province>0</ns1:Province><ns1:City>0</ns1:City>"
                "<ns1:District>0</ns1:District><ns1:ImageID/></ns1:userInfo>"))
      << LastRequestBody();

  // A copy of an owning profile is independent of it.
  ns1__UserInfo copy(info);
  *copy.Account = "bob";
  // Had the copy taken over the pointers alone, both objects would share one string and this would
  // read bob.
  EXPECT_EQ("alice", *info.Account);
}

// The answer uses a default namespace instead of the p prefix, so elements are matched by
// namespace and name. Unknown ones are skipped with their content, the first of a repeated element
// wins, and both nil and absent texts give null.
TEST_F(WireTest, ProfileReadInAnyOrderWithUnknownAndRepeatedElements) {
  Answer("QueryUerInfo",
         Envelope("<QueryUerInfoResponse xmlns='http://127.0.0.1/HallWebService/'>"
                  "<QueryUerInfoResult><ImageID>7</ImageID><Unknown><x>1</x></Unknown>"
                  "<Account>alice</Account><Account>again</Account><Age>41</Age>"
                  "<NickName xsi:nil='true'/><LastUpdateDateTime>2021-03-04T05:06:07.25+02:00"
                  "</LastUpdateDateTime></QueryUerInfoResult></QueryUerInfoResponse>"));
  Attach();
  _ns1__QueryUerInfo req;
  _ns1__QueryUerInfoResponse resp;
  ASSERT_EQ(SOAP_OK, proxy_.QueryUerInfo(&req, &resp));
  ns1__UserInfo* r = resp.QueryUerInfoResult;
  ASSERT_NE(nullptr, r);
  EXPECT_EQ("7", *r->ImageID);
  EXPECT_EQ("alice", *r->Account);
  EXPECT_EQ(41, r->Age);
  EXPECT_EQ(nullptr, r->NickName);
  EXPECT_EQ(nullptr, r->Sex);
  // 05:06:07.25 at two hours ahead of UTC is 03:06:07 UTC; the quarter second is dropped.
  EXPECT_EQ(1614827167, r->LastUpdateDateTime);  // 03:06:07 UTC
}

TEST_F(WireTest, DateTimeWithoutZoneIsLocalTime) {
  Answer("QueryUerInfo",
         Envelope("<p:QueryUerInfoResponse><p:QueryUerInfoResult>"
                  "<p:LastUpdateDateTime>2021-03-04T05:06:07</p:LastUpdateDateTime>"
                  "</p:QueryUerInfoResult></p:QueryUerInfoResponse>"));
  Attach();
  _ns1__QueryUerInfo req;
  _ns1__QueryUerInfoResponse resp;
  ASSERT_EQ(SOAP_OK, proxy_.QueryUerInfo(&req, &resp));
  ASSERT_NE(nullptr, resp.QueryUerInfoResult);
  // The expected value is worked out with mktime, so the test holds in whatever zone it runs.
  // tm_year counts from 1900 and tm_mon from 0, so 121 and 2 mean March 2021.
  std::tm local{};
  local.tm_year = 121;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  // -1 lets mktime decide whether summer time applies; a fixed 0 could be an hour off in some
  // zones.
  local.tm_isdst = -1;
  EXPECT_EQ(std::mktime(&local), resp.QueryUerInfoResult->LastUpdateDateTime);
}

// A nil entry keeps its place in the list as a null pointer, so code that walks the list must
// check each item before using it.
TEST_F(WireTest, ServiceListItemsNilUnknownAndEmpty) {
  Answer("QueryServiceInfoArray",
         Envelope("<p:QueryServiceInfoArrayResponse><p:QueryServiceInfoArrayResult>"
                  "<p:serviceInfo><p:ID>1</p:ID><p:Extra>zzz</p:Extra><p:Name>A</p:Name></p:serviceInfo>"
                  "<p:serviceInfo xsi:nil='true'/>"
                  "<p:serviceInfo><p:ID>2</p:ID></p:serviceInfo>"
                  "</p:QueryServiceInfoArrayResult></p:QueryServiceInfoArrayResponse>"));
  Attach();
  _ns1__QueryServiceInfoArray req;
  _ns1__QueryServiceInfoArrayResponse resp;
  ASSERT_EQ(SOAP_OK, proxy_.QueryServiceInfoArray(&req, &resp));
  ASSERT_NE(nullptr, resp.QueryServiceInfoArrayResult);
  const auto& items = resp.QueryServiceInfoArrayResult->serviceInfo;
  ASSERT_EQ(3u, items.size());
  ASSERT_NE(nullptr, items[0]);
  // The list's texts are plain C strings, unlike the profile's string pointers, so they are
  // compared by content with STREQ.
  EXPECT_STREQ("1", items[0]->ID);
  EXPECT_STREQ("A", items[0]->Name);
  EXPECT_EQ(nullptr, items[0]->ShopUrl);
  EXPECT_EQ(nullptr, items[1]);
  ASSERT_NE(nullptr, items[2]);
  EXPECT_STREQ("2", items[2]->ID);

  // An empty result gives an empty array; an absent one leaves the pointer null.
  Answer("QueryServiceInfoArray",
         Envelope("<p:QueryServiceInfoArrayResponse><p:QueryServiceInfoArrayResult/>"
                  "</p:QueryServiceInfoArrayResponse>"));
  // This frees the first answer's list, so items must not be used below this point.
  Attach();
  ASSERT_EQ(SOAP_OK, proxy_.QueryServiceInfoArray(&req, &resp));
  ASSERT_NE(nullptr, resp.QueryServiceInfoArrayResult);
  EXPECT_TRUE(resp.QueryServiceInfoArrayResult->serviceInfo.empty());

  Answer("QueryServiceInfoArray",
         Envelope("<p:QueryServiceInfoArrayResponse/>"));
  Attach();
  ASSERT_EQ(SOAP_OK, proxy_.QueryServiceInfoArray(&req, &resp));
  // resp still held the previous answer's pointer, freed by Attach, so null here also shows that
  // the call resets the response object before reading into it.
  EXPECT_EQ(nullptr, resp.QueryServiceInfoArrayResult);
}

// The list entries' texts in every form an answer may use, alone and spread over the reads of
// a long answer: each reads as XML says, whichever reader takes it.
TEST_F(WireTest, ServiceListTextsReadWhateverTheirForm) {
  struct Case {
    const char* element;
    const char* value;  // null: absent
  };
  // Empty elements give an empty string and nil gives null, and the two must stay distinct. The
  // hexadecimal and decimal references stand for the same two characters as the raw UTF-8 bytes,
  // and blanks, tabs and line breaks are kept.
  const Case cases[] = {
      {"<p:Name>plain text 1.2/3</p:Name>", "plain text 1.2/3"},
      {"<p:Name></p:Name>", ""},
      {"<p:Name/>", ""},
      {"<p:Name xsi:nil='true'/>", nullptr},
      {"<p:Name>a &amp; b &lt;c&gt; &#x4E2D;&#25991;</p:Name>", "a & b <c> \xE4\xB8\xAD\xE6\x96\x87"},
      {"<p:Name><![CDATA[x<y&z]]></p:Name>", "x<y&z"},
      {"<p:Name>\xE4\xB8\xAD\xE6\x96\x87 abc</p:Name>", "\xE4\xB8\xAD\xE6\x96\x87 abc"},
      {"<p:Name>tab\there\nline</p:Name>", "tab\there\nline"},
      {"<p:Name>  spaced  </p:Name>", "  spaced  "},
  };
  _ns1__QueryServiceInfoArray req;
  _ns1__QueryServiceInfoArrayResponse resp;
  for (const Case& c : cases) {
    Answer("QueryServiceInfoArray",
           Envelope(std::string("<p:QueryServiceInfoArrayResponse><p:QueryServiceInfoArrayResult><p:serviceInfo>") +
                    c.element + "<p:ID>7</p:ID></p:serviceInfo></p:QueryServiceInfoArrayResult>"
                                "</p:QueryServiceInfoArrayResponse>"));
    Attach();
    ASSERT_EQ(SOAP_OK, proxy_.QueryServiceInfoArray(&req, &resp)) << c.element;
    ASSERT_TRUE(resp.QueryServiceInfoArrayResult && resp.QueryServiceInfoArrayResult->serviceInfo.size() == 1u);
    const ns1__serviceInfo* item = resp.QueryServiceInfoArrayResult->serviceInfo[0];
    ASSERT_NE(nullptr, item);
    if (c.value) {
      EXPECT_STREQ(c.value, item->Name) << c.element;
    } else {
      EXPECT_EQ(nullptr, item->Name) << c.element;
    }
    EXPECT_STREQ("7", item->ID) << c.element;  // the element after it is read as usual
  }

  // Far more than one read holds: some texts start in one read and end in the next.
  std::string list;
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    // The padding grows from 0 to 96 letters and starts over, so read boundaries fall at varying
    // places in the entries. Every fifth name adds an entity: number 100 is service-100, three x's
    // and the escaped ampersand text.
    names.push_back("service-" + std::to_string(i) + std::string(i % 97, 'x') + (i % 5 == 0 ? " &amp; more" : ""));
    list += "<p:serviceInfo><p:Name>" + names.back() + "</p:Name><p:ID>" + std::to_string(i) + "</p:ID></p:serviceInfo>";
  }
  Answer("QueryServiceInfoArray",
         Envelope("<p:QueryServiceInfoArrayResponse><p:QueryServiceInfoArrayResult>" + list +
                  "</p:QueryServiceInfoArrayResult></p:QueryServiceInfoArrayResponse>"));
  Attach();
  ASSERT_EQ(SOAP_OK, proxy_.QueryServiceInfoArray(&req, &resp));
  ASSERT_EQ(names.size(), resp.QueryServiceInfoArrayResult->serviceInfo.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string expected = names[i];
    const size_t amp = expected.find("&amp;");
    // A name has at most one entity, so a single replacement of its five characters gives the
    // decoded text.
    if (amp != std::string::npos) expected.replace(amp, 5, "&");
    ASSERT_STREQ(expected.c_str(), resp.QueryServiceInfoArrayResult->serviceInfo[i]->Name) << i;
    ASSERT_STREQ(std::to_string(i).c_str(), resp.QueryServiceInfoArrayResult->serviceInfo[i]->ID) << i;
  }
}

// A chunked answer whose chunks end inside texts and tags reads the same as a whole one.
TEST_F(WireTest, ServiceListInSmallChunksReadsWhole) {
  std::string list;
  for (int i = 0; i < 500; ++i)
    list += "<p:serviceInfo><p:Name>name " + std::to_string(i) + "</p:Name><p:BSAddress>http://127.0.0.1/a/" +
            std::to_string(i) + "?x=1&amp;y=2</p:BSAddress></p:serviceInfo>";
  const std::string answer = Envelope("<p:QueryServiceInfoArrayResponse><p:QueryServiceInfoArrayResult>" + list +
                                      "</p:QueryServiceInfoArrayResult></p:QueryServiceInfoArrayResponse>");
  // Declared after answer, which the handler captures by reference, so the server is gone before
  // the text it sends.
  LoopbackHttpServer server;
  server.Routes().Post(platform_sim::kUserServicePath, [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/soap+xml; charset=utf-8", [&](size_t offset, httplib::DataSink& sink) {
      // The library calls the provider again and again with the number of bytes already sent.
      // done() ends the chunked answer properly, while returning false would break it off.
      if (offset >= answer.size()) {
        sink.done();
        return true;
      }
      // Sizes follow from the offset: 7 bytes at 0, 9 at 7, 8 at 16, 11 at 24, and from 35 the
      // same again. The minimum keeps the last chunk within the text.
      const size_t size = std::min<size_t>(7 + offset % 5, answer.size() - offset);
      return sink.write(answer.data() + offset, size);
    });
  });
  ASSERT_TRUE(server.Start());
  const std::string url = server.Url(platform_sim::kUserServicePath);
  proxy_.endpoint = url.c_str();
  Attach();
  _ns1__QueryServiceInfoArray req;
  _ns1__QueryServiceInfoArrayResponse resp;
  ASSERT_EQ(SOAP_OK, proxy_.QueryServiceInfoArray(&req, &resp));
  ASSERT_NE(nullptr, resp.QueryServiceInfoArrayResult);
  ASSERT_EQ(500u, resp.QueryServiceInfoArrayResult->serviceInfo.size());
  for (int i = 0; i < 500; ++i) {
    const ns1__serviceInfo* item = resp.QueryServiceInfoArrayResult->serviceInfo[i];
    ASSERT_STREQ(("name " + std::to_string(i)).c_str(), item->Name) << i;
    ASSERT_STREQ(("http://127.0.0.1/a/" + std::to_string(i) + "?x=1&y=2").c_str(), item->BSAddress) << i;
  }
  // The local address string ends with this test, so the endpoint goes back to the fixture's.
  proxy_.endpoint = url_.c_str();
}

// Answers to UpdateUserInfo and what the call makes of them.
struct AnswerCase {
  const char* name;
  std::string body;
  int status;
  // ok tells whether the call itself succeeds; result is compared only when it does, so in failing
  // cases its value has no meaning.
  bool ok;
  bool result;
};

TEST_F(WireTest, AnswerShapes) {
  const std::string ok = "<p:UpdateUserInfoResponse><p:UpdateUserInfoResult>1"
                         "</p:UpdateUserInfoResult></p:UpdateUserInfoResponse>";
  // A missing result still counts as success and reads as false, so callers cannot tell it from an
  // explicit false. Text that is no XML boolean, such as yes, fails the call. An unknown header
  // block is harmless until it is marked mustUnderstand.
  const AnswerCase cases[] = {
      {"boolean 1", Envelope(ok), 200, true, true},
      {"boolean false", Envelope("<p:UpdateUserInfoResponse><p:UpdateUserInfoResult>false"
                                 "</p:UpdateUserInfoResult></p:UpdateUserInfoResponse>"),
       200, true, false},
      {"boolean other text", Envelope("<p:UpdateUserInfoResponse><p:UpdateUserInfoResult>yes"
                                      "</p:UpdateUserInfoResult></p:UpdateUserInfoResponse>"),
       200, false, false},
      {"result missing", Envelope("<p:UpdateUserInfoResponse/>"), 200, true, false},
      {"unknown header block skipped",
       Envelope(ok, "<soap:Header><x:Other xmlns:x='urn:x'>1</x:Other><p:MySoapHeader>"
                    "<p:UserID>srv</p:UserID></p:MySoapHeader></soap:Header>"),
       200, true, true},
      {"mustUnderstand block refused",
       Envelope(ok, "<soap:Header><x:Other xmlns:x='urn:x' soap:mustUnderstand='true'>1"
                    "</x:Other></soap:Header>"),
       200, false, false},
      {"other operation's response", Envelope("<p:QueryUerInfoResponse/>"), 200, false, false},
      {"empty body", Envelope(""), 200, false, false},
      {"receiver fault",
       Envelope("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                "<soap:Reason><soap:Text xml:lang='en'>down</soap:Text></soap:Reason></soap:Fault>"),
       500, false, false},
      {"soap 1.1 envelope",
       "<?xml version='1.0'?><s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'"
       " xmlns:p='http://127.0.0.1/HallWebService/'><s:Body>" + ok + "</s:Body></s:Envelope>",
       200, false, false},
      {"html 404", "<html><body>not found</body></html>", 404, false, false},
      {"service namespace wrong",
       "<?xml version='1.0'?><soap:Envelope xmlns:soap='http://www.w3.org/2003/05/soap-envelope'"
       " xmlns:p='http://127.0.0.1/Other/'><soap:Body>" + ok + "</soap:Body></soap:Envelope>",
       200, false, false},
  };
  for (const auto& c : cases) {
    Answer("UpdateUserInfo", c.body, c.status);
    Attach();
    _ns1__UpdateUserInfo req;
    // A new response object for each case keeps one case's result from showing up in the next.
    _ns1__UpdateUserInfoResponse resp;
    int r = proxy_.UpdateUserInfo(&req, &resp);
    // Only success or failure is compared, because the error codes differ from case to case; the
    // message prints the code.
    EXPECT_EQ(c.ok, r == SOAP_OK) << c.name << " r=" << r;
    if (c.ok) {
      EXPECT_EQ(c.result, resp.UpdateUserInfoResult) << c.name;
    }
  }
}

TEST_F(WireTest, NoContextAndNoResponse) {
  _ns1__GetNewestUpdateTime req;
  _ns1__GetNewestUpdateTimeResponse resp;
  // With no context there is nowhere to record an error, so the return value alone reports it.
  EXPECT_EQ(SOAP_EOM, soap_call___ns2__GetNewestUpdateTime(nullptr, url_.c_str(), &req, &resp));

  // Without a response object the stub only sends.
  Attach();
  // SOAP_OK here means only that the request was sent; whatever the server answers goes unseen.
  EXPECT_EQ(SOAP_OK, soap_call___ns2__GetNewestUpdateTime(proxy_.soap, url_.c_str(), &req, nullptr));
  std::string sent;
  // Waits at most 200 times 10 ms, about two seconds, and stops at the first logged body. If none
  // arrives, the check below fails on the empty text.
  for (int i = 0; i < 200 && sent.empty(); ++i) {  // the server logs it after the client has gone
    sent = LastRequestBody();
    if (sent.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(std::string::npos, sent.find("<ns1:GetNewestUpdateTime>")) << sent;
}

}  // namespace
