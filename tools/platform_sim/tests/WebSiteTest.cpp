// The stand-in's web pages over real loopback HTTP: the portal's login form and what a
// submission shows, the pages of the header tabs and of the demo services, the configuration
// files it offers, and the seed's addresses naming its ports.

#include "tools/platform_sim/PlatformSim.h"
#include "tools/platform_sim/WebSite.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Two lower-case digits for each byte, so 0x0a gives "0a" and the 16 bytes of an MD5 give 32
// characters. The buffer's third place holds the terminator.
std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char byte[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

class WebSiteTest : public testing::Test {
 protected:
  void SetUp() override {
    platform_sim::SimOptions options;
    options.seedPath = DEMO_SEED_PATH;
    std::string error;
    ASSERT_TRUE(sim.Start(options, &error)) << error;
    // The SOAP services and the web pages listen separately; the address checks below could not
    // tell the two apart on a shared port.
    ASSERT_NE(sim.Web().Port(), sim.Port());
  }
  httplib::Client Web() { return httplib::Client("127.0.0.1", sim.Web().Port()); }

  platform_sim::PlatformSim sim;
};

TEST_F(WebSiteTest, PortalLoginFormShowsWhoLoggedIn) {
  auto client = Web();
  auto home = client.Get("/");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->status, 200);
  EXPECT_NE(home->get_header_value("Content-Type").find("charset=utf-8"), std::string::npos);
  EXPECT_NE(home->body.find("lang=\"zh-CN\""), std::string::npos);
  EXPECT_NE(home->body.find("name=\"username\""), std::string::npos);
  EXPECT_NE(home->body.find("name=\"password\""), std::string::npos);
  // The element with id "who" appears only for a session, and this first request carries no
  // cookie.
  EXPECT_EQ(home->body.find("id=\"who\""), std::string::npos);

  auto wrong = client.Post("/login", "username=demo&password=nope", "application/x-www-form-urlencoded");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);
  EXPECT_NE(wrong->body.find(U8(u8"账号或密码错误")), std::string::npos);

  auto right = client.Post("/login", "username=demo&password=demo1234", "application/x-www-form-urlencoded");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 200);
  EXPECT_NE(right->body.find(U8(u8"已登录：演示用户（demo）")), std::string::npos);
  std::string cookie = right->get_header_value("Set-Cookie");
  ASSERT_FALSE(cookie.empty());
  // Set-Cookie may carry attributes after the first semicolon, while a Cookie header takes just
  // the name=value pair. Without a semicolon, find gives npos and the whole text is kept. The
  // client stores no cookies itself, so the pair is passed by hand below.
  cookie = cookie.substr(0, cookie.find(';'));

  // The portal then shows the session, and still offers the form.
  auto again = client.Get("/", {{"Cookie", cookie}});
  ASSERT_TRUE(again);
  EXPECT_NE(again->body.find(U8(u8"已登录：演示用户（demo）")), std::string::npos);
  EXPECT_NE(again->body.find("name=\"username\""), std::string::npos);

  // What a user typed comes back escaped.
  auto odd = client.Post("/login", "username=%3Cscript%3Ex&password=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->body.find("<script>"), std::string::npos);
  EXPECT_NE(odd->body.find("&lt;script&gt;x"), std::string::npos);

  // Refused submissions are recorded too, in the order posted: the wrong password, the accepted
  // login, then the odd name. The page requests in between add nothing.
  auto logins = sim.Web().Logins();
  ASSERT_EQ(logins.size(), 3u);
  EXPECT_EQ(logins[0].username, "demo");
  EXPECT_FALSE(logins[0].accepted);
  EXPECT_TRUE(logins[1].accepted);
  EXPECT_FALSE(logins[2].accepted);
}

TEST_F(WebSiteTest, EveryOfferedAddressServesARealPage) {
  auto client = Web();
  // Every key of the offered AppConfig.ini that names a page, and the seed's service pages.
  struct Case {
    std::string path;
    std::string title;
  } cases[] = {
      {"/", U8(u8"栖岩平台门户")},      {"/shop", U8(u8"软件商城")},     {"/bbs", U8(u8"技术论坛")},
      {"/library", U8(u8"资料库")},      {"/fenwold", U8(u8"栖岩社区")},  {"/help", U8(u8"帮助中心")},
      {"/about", U8(u8"关于栖岩平台")},  {"/right", U8(u8"用户权限")},    {"/register", U8(u8"申请账号")},
      {"/findpassword", U8(u8"找回密码")}, {"/help/beam.html", U8(u8"梁计算 帮助")},
      {"/help/check.html", U8(u8"在线校核 帮助")}, {"/apps/check.html", U8(u8"在线校核")},
  };
  for (const Case& c : cases) {
    auto page = client.Get(c.path.c_str());
    ASSERT_TRUE(page) << c.path;
    EXPECT_EQ(page->status, 200) << c.path;
    // The title is matched together with its h1 tags, so a menu link that merely mentions it does
    // not count.
    EXPECT_NE(page->body.find("<h1>" + c.title + "</h1>"), std::string::npos) << c.path;
  }
  // An unknown name under a known folder and a wholly unknown path must end in the same 404 page.
  for (const char* missing : {"/help/nothing.html", "/no/such/page"}) {
    auto page = client.Get(missing);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404) << missing;
    EXPECT_NE(page->body.find(U8(u8"页面不存在")), std::string::npos) << missing;
  }
  // The register page's fields are not the portal's: a login fill never submits it.
  auto reg = client.Get("/register");
  EXPECT_EQ(reg->body.find("name=\"username\""), std::string::npos);
  // The account is the UTF-8 of 张三, percent-encoded byte by byte; the answer must show it decoded.
  auto sent = client.Post("/register", "account=%E5%BC%A0%E4%B8%89&email=a%40b", "application/x-www-form-urlencoded");
  ASSERT_TRUE(sent);
  EXPECT_NE(sent->body.find(U8(u8"张三")), std::string::npos);
}

TEST_F(WebSiteTest, OffersAnAppConfigPointingAtItselfWithItsDigest) {
  auto client = Web();
  auto config = client.Get("/cfg/AppConfig.ini");
  auto version = client.Get("/cfg/ver.ini");
  ASSERT_TRUE(config && version);
  // The digest covers the file exactly as served, line ends included, so any change to the offered
  // text must change the version file with it.
  EXPECT_EQ(version->body, "[version]\r\nAppConfigVer=" + Md5Hex(config->body) + "\r\n");
  const std::string web = sim.Web().Url();
  // Each entry is searched with its line end, so HOME must stop right after the slash. Two keys
  // are called local and differ only in their values, which point at the SOAP port. The last entry
  // is made a std::string because a braced list in a range-for needs one type throughout.
  for (const std::string& line :
       {"HOME=" + web + "/", "Help=" + web + "/help", "REGISTER_USER=" + web + "/register",
        "REGISTER_USER_PASSWORD=" + web + "/findpassword", "local=" + sim.Url("/ClientServer/ClientServerService"),
        "local=" + sim.Url("/VelkHome2/Service.asmx"), std::string("UserID=velk-client")}) {
    EXPECT_NE(config->body.find(line + "\r\n"), std::string::npos) << line;
  }
  EXPECT_NE(config->body.find("[REGISTER]\r\n"), std::string::npos);
}

TEST_F(WebSiteTest, SeedAddressesNameTheStandInsPorts) {
  // Held to the end of the test, as the nodes read below live in the document shared with the
  // server. A std::mutex cannot be locked twice by one thread, so nothing that takes it may be
  // called from here on.
  std::lock_guard<std::mutex> lock(sim.State().mutex);
  std::string help, tools;
  for (pugi::xml_node s : sim.State().seed.document_element().child("userService").children("service")) {
    if (std::string(s.attribute("ID").value()) == "100") help = s.attribute("BSHelp").value();
    // The group is found by name among the top-level services, so its ID is not fixed in the test.
    if (std::string(s.attribute("Level").value()) == "1" && std::string(s.attribute("ParentID").value()) == "0" &&
        std::string(s.attribute("Name").value()) == U8(u8"工具软件"))
      tools = s.attribute("ID").value();
  }
  EXPECT_EQ(help, sim.Web().Url("/help/beam.html"));
  ASSERT_FALSE(tools.empty());
  std::vector<std::string> kinds;
  // A second pass, since a child may stand before its parent in the seed and the ID is known only
  // after the first. The names are compared in document order, and an extra child fails too.
  for (pugi::xml_node s : sim.State().seed.document_element().child("userService").children("service")) {
    if (tools == s.attribute("ParentID").value()) kinds.push_back(s.attribute("Name").value());
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{U8(u8"记事本"), U8(u8"计算器")}));
}

}  // namespace
