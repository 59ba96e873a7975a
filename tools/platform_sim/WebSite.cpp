#include "tools/platform_sim/WebSite.h"

#include "tools/platform_sim/UserService.h"
#include "tools/platform_sim/PlatformSim.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>

namespace platform_sim {

namespace {

// Page texts are UTF-8 whatever the narrow execution character set is.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Quotes are escaped too, so the result fits element text as well as a quoted attribute value.
// Each input character is looked at once, so the & of an added entity is not escaped again.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Gives 32 lowercase hex digits, or an empty string when the digest fails. Login compares the text
// exactly, so the seed's password digests have to be lowercase as well.
std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1) return "";
  std::string hex;
  char byte[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

// Four 32-bit numbers of eight digits each, with leading zeros kept, give 32 characters. A token
// is therefore not empty, which lets an empty value stand for "no cookie".
std::string NewToken() {
  std::random_device random;
  std::string token;
  char part[9];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    token += part;
  }
  return token;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first because the unsigned subtraction would wrap round for a tail longer
  // than the text.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // replaced again: "a" to "aa" turns "aba" into "aabaa" and stops. `from` must not be empty, or
  // the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

constexpr const char* kSessionCookie = "velk_portal";

// The six header tabs: path, title.
struct Tab {
  const char* path;
  const char8_t* title;
};
// Shown in this order on each page. Every path here has a route in Start; a new tab needs one too,
// or its link leads to the 404 page.
constexpr Tab kTabs[] = {
    {"/", u8"首页"},           {"/shop", u8"软件商城"}, {"/bbs", u8"技术论坛"},
    {"/library", u8"资料库"}, {"/fenwold", u8"栖岩社区"}, {"/help", u8"帮助中心"},
};

// The title is escaped here, so callers pass it plain. The body goes in as it is, so callers
// escape whatever they put into it.
std::string Page(const std::string& title, const std::string& body) {
  std::string nav;
  for (const Tab& tab : kTabs) nav += "<a href=\"" + std::string(tab.path) + "\">" + U8(tab.title) + "</a> ";
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" + Escape(title) +
         U8(u8" - 栖岩平台") +
         "</title><style>"
         "body{font-family:sans-serif;margin:0;background:#f4f7fb;color:#1c2f50}"
         "header{background:#2b5797;color:#fff;padding:10px 24px}header a{color:#fff;margin-right:14px}"
         "main{padding:16px 24px}form{background:#fff;border:1px solid #c8d6e8;padding:12px;width:320px}"
         "label{display:block;margin:6px 0}.note{color:#7b5c28}.ok{color:#1a7f37;font-weight:bold}"
         ".error{color:#c00}table{border-collapse:collapse}td,th{border:1px solid #c8d6e8;padding:4px 10px}"
         "</style></head><body><header><strong>" +
         U8(u8"栖岩平台") + "</strong> &nbsp; " + nav + "</header><main><h1>" + Escape(title) + "</h1>" + body +
         "</main></body></html>\n";
}

void SendPage(httplib::Response& res, const std::string& title, const std::string& body, int status = 200) {
  res.status = status;
  res.set_content(Page(title, body), "text/html; charset=utf-8");
}

httplib::Params FormFields(const httplib::Request& req) {
  httplib::Params fields;
  // Reads the body alone, so parameters in the address do not count as form fields. The parser is
  // from httplib's internal namespace and may change with the library.
  httplib::detail::parse_query_text(req.body, fields);
  return fields;
}

// A missing field and an empty one look the same to the caller.
std::string Field(const httplib::Params& fields, const char* name) {
  auto it = fields.find(name);
  return it == fields.end() ? std::string() : it->second;
}

std::string CookieValue(const httplib::Request& req, const std::string& name) {
  std::string cookies = req.get_header_value("Cookie");
  std::size_t start = 0;
  while (start < cookies.size()) {
    std::size_t end = cookies.find(';', start);
    std::string part = cookies.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t first = part.find_first_not_of(' ');
    if (first != std::string::npos) part = part.substr(first);
    // Comparing the "=" as well keeps a longer name with the same beginning from matching. For
    // "a=1; velk_portal=xyz" the first part fails, the second loses its leading space, matches and
    // yields "xyz".
    if (part.compare(0, name.size() + 1, name + "=") == 0) return part.substr(name.size() + 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

}  // namespace

struct WebSite::Impl {
  // Guards logins and sessions. platformBase needs no lock among the handlers, as Start sets it
  // before the listening thread exists.
  mutable std::mutex mutex;
  // One entry per login attempt in order of arrival, refused ones included.
  std::vector<WebLogin> logins;
  std::map<std::string, std::string> sessions;  // cookie token -> account
  std::string platformBase;
};

WebSite::WebSite(SimState& state) : state_(state), impl_(std::make_unique<Impl>()) {}

// A thread still joinable at its destruction would terminate the program, so it is stopped and
// joined here.
WebSite::~WebSite() { Stop(); }

std::string WebSite::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

std::vector<IniKey> WebSite::StandInKeys() const {
  // Keys of one section must stay together, because OfferedAppConfig opens a new section whenever
  // the name changes. The addresses need the port from Bind, and the last two also need the base
  // address given to Start.
  std::vector<IniKey> keys = {
      {"PLAZA", "HOME", Url("/")},
      {"PLAZA", "Shop", Url("/shop")},
      {"PLAZA", "BBS", Url("/bbs")},
      {"PLAZA", "Library", Url("/library")},
      {"PLAZA", "Fenwold", Url("/fenwold")},
      {"PLAZA", "Help", Url("/help")},
      {"PLAZA", "About", Url("/about")},
      {"PLAZA", "Right", Url("/right")},
      {"REGISTER", "REGISTER_USER", Url("/register")},
      {"REGISTER", "REGISTER_USER_PASSWORD", Url("/findpassword")},
      {"ClientService", "local", impl_->platformBase + kSessionServicePath},
      {"UserService", "local", impl_->platformBase + kUserServicePath},
  };
  std::lock_guard<std::mutex> lock(state_.mutex);
  pugi::xml_node service = state_.seed.document_element().child("userService");
  // The credentials are offered only when the seed has these attributes. Without a userService
  // element the node is null, its attributes are too, and both keys are left out.
  if (service.attribute("account")) keys.push_back({"ProfileGateway", "UserID", service.attribute("account").value()});
  if (service.attribute("digest")) keys.push_back({"ProfileGateway", "PassWord", service.attribute("digest").value()});
  return keys;
}

std::string WebSite::OfferedAppConfig() const {
  std::string text, section;
  for (const IniKey& key : StandInKeys()) {
    // A blank line separates sections but does not precede the first, so the text starts with
    // "[PLAZA]". The exact bytes matter, since ver.ini carries a digest of them.
    if (key.section != section) {
      if (!section.empty()) text += "\r\n";
      text += "[" + key.section + "]\r\n";
      section = key.section;
    }
    text += key.key + "=" + key.value + "\r\n";
  }
  return text;
}

std::vector<WebLogin> WebSite::Logins() const {
  // Returns a copy made under the lock, so the caller can read it while handlers add more
  // attempts.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->logins;
}

// Fills in the placeholders in attribute values of the node and everything below it; element text
// is left alone. It takes no lock itself.
void WebSite::ExpandAddresses(pugi::xml_node node, const std::string& webBase, const std::string& platformBase) {
  for (pugi::xml_attribute a : node.attributes()) {
    std::string value = a.value();
    if (value.find("${") == std::string::npos) continue;
    ReplaceAll(value, "${web}", webBase);
    ReplaceAll(value, "${platform}", platformBase);
    a.set_value(value.c_str());
  }
  for (pugi::xml_node child : node.children()) ExpandAddresses(child, webBase, platformBase);
}

bool WebSite::Bind(const std::string& bind, int port, std::string* error) {
  server_ = std::make_unique<httplib::Server>();
  // Port 0 lets the system choose a free port and returns it; a fixed port yields itself or -1, so
  // one test covers both cases.
  port_ = port == 0 ? server_->bind_to_any_port(bind) : (server_->bind_to_port(bind, port) ? port : -1);
  if (port_ <= 0) {
    if (error) *error = "cannot bind the web site to " + bind + ":" + std::to_string(port);
    // With the server gone, a later Start returns at once.
    server_.reset();
    port_ = 0;
    return false;
  }
  return true;
}

// The handlers keep references to the state and Impl, so these have to live until Stop has
// destroyed the server.
void WebSite::Start(const std::string& platformBase) {
  if (!server_) return;
  impl_->platformBase = platformBase;
  httplib::Server& server = *server_;
  Impl& impl = *impl_;
  SimState& state = state_;

  // The account's nick name from the seed, or the account itself.
  auto displayName = [&state](const std::string& account) {
    // Locks the state's mutex, so callers must not hold it. An empty nick name counts as none;
    // with "Al" for alice the result is "Al（alice）". It is returned unescaped.
    std::lock_guard<std::mutex> lock(state.mutex);
    for (pugi::xml_node p : state.seed.document_element().child("userService").children("profile")) {
      if (account == p.attribute("Account").value() && *p.attribute("NickName").value())
        return std::string(p.attribute("NickName").value()) + U8(u8"（") + account + U8(u8"）");
    }
    return account;
  };
  // The input names have to match the fields that the /login handler reads. The name typed before
  // is put back after a refused login, hence the escaping.
  auto loginForm = [](const std::string& username) {
    return U8(u8"<form id=\"login\" method=\"post\" action=\"/login\">"
              u8"<label>账号 <input name=\"username\" value=\"") +
           Escape(username) +
           U8(u8"\"></label><label>密码 <input type=\"password\" name=\"password\"></label>"
              u8"<button type=\"submit\">登录</button> <a href=\"/register\">申请账号</a> "
              u8"<a href=\"/findpassword\">找回密码</a></form>");
  };
  auto loggedInLine = [&impl, displayName](const httplib::Request& req) {
    std::string token = CookieValue(req, kSessionCookie);
    std::string account;
    {
      std::lock_guard<std::mutex> lock(impl.mutex);
      auto it = impl.sessions.find(token);
      // No cookie, or a token that is not known (after logout or a restart, for example), gives an
      // empty line, and the page appears as for a visitor.
      if (token.empty() || it == impl.sessions.end()) return std::string();
      account = it->second;
    }
    return U8(u8"<p class=\"ok\" id=\"who\">已登录：") + Escape(displayName(account)) +
           U8(u8"</p><p><a href=\"/logout\">退出登录</a></p>");
  };

  // The helper lambdas are captured by copy because they are locals of Start, while the handlers
  // run after it has returned.
  server.Get("/", [loginForm, loggedInLine](const httplib::Request& req, httplib::Response& res) {
    SendPage(res, U8(u8"栖岩平台门户"),
             loggedInLine(req) + U8(u8"<p>工程设计应用与云端计算的平台。请登录后使用平台的服务。</p>") + loginForm(""));
  });
  server.Post("/login", [&impl, &state, loginForm, displayName](const httplib::Request& req, httplib::Response& res) {
    httplib::Params fields = FormFields(req);
    const std::string username = Field(fields, "username");
    // The seed holds the password's MD5 digest, so the typed password is hashed before it is
    // compared.
    const std::string digest = Md5Hex(Field(fields, "password"));
    bool accepted = false;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      for (pugi::xml_node a : state.seed.document_element().children("account")) {
        // The test for an empty name keeps an empty form from matching an account element without
        // a name.
        if (!username.empty() && username == a.attribute("name").value() && digest == a.attribute("password").value())
          accepted = true;
      }
    }
    std::string token;
    {
      std::lock_guard<std::mutex> lock(impl.mutex);
      // Recorded before the answer is sent, so a client that has its answer can already be found
      // in Logins.
      impl.logins.push_back({username, accepted});
      if (accepted) {
        token = NewToken();
        // Earlier sessions of the same account stay valid; each login adds its own token.
        impl.sessions[token] = username;
      }
    }
    if (!accepted) {
      SendPage(res, U8(u8"登录失败"), U8(u8"<p class=\"error\">账号或密码错误，请重新输入。</p>") + loginForm(username), 401);
      return;
    }
    // No lifetime is given, so the browser drops the cookie at the end of its session. HttpOnly
    // hides it from page scripts.
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax");
    SendPage(res, U8(u8"登录成功"),
             U8(u8"<p class=\"ok\" id=\"who\">已登录：") + Escape(displayName(username)) +
                 U8(u8"</p><p>欢迎回到栖岩平台。</p><p><a href=\"/\">返回首页</a></p>"));
  });
  server.Get("/logout", [&impl](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(impl.mutex);
      // Without a cookie this erases the empty key, which no session has, so logging out twice
      // does no harm.
      impl.sessions.erase(CookieValue(req, kSessionCookie));
    }
    // The path has to be the one used at login, or the browser would treat this as another cookie
    // and keep the first.
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; Max-Age=0");
    SendPage(res, U8(u8"已退出登录"), U8(u8"<p>您已退出平台的登录。</p><p><a href=\"/\">返回首页</a></p>"));
  });

  // The services of the seed, for the shop and the help pages.
  struct ServiceEntry {
    // Filled by position in the lambda below, so the order of these fields must match the order of
    // the values there.
    std::string name, version, help, address, desc;
  };
  // Copies the values out under the lock, so pages are put together without holding up the other
  // handlers.
  auto services = [&state]() {
    std::vector<ServiceEntry> list;
    std::lock_guard<std::mutex> lock(state.mutex);
    for (pugi::xml_node s : state.seed.document_element().child("userService").children("service")) {
      // Only entries whose Level is exactly "3" are listed; one without a level is skipped.
      if (std::string(s.attribute("Level").value()) != "3") continue;
      list.push_back({s.attribute("Name").value(), s.attribute("Version").value(), s.attribute("BSHelp").value(),
                      s.attribute("BSAddress").value(), s.attribute("SimpleDesc").value()});
    }
    return list;
  };

  server.Get("/shop", [services](const httplib::Request&, httplib::Response& res) {
    std::string rows;
    for (const ServiceEntry& s : services()) {
      // A service without a web address is shown as a desktop application, and a missing version
      // as "-".
      rows += "<tr><td>" + Escape(s.name) + "</td><td>" + Escape(s.version.empty() ? "-" : s.version) + "</td><td>" +
              (s.address.empty() ? U8(u8"桌面应用") : U8(u8"网页应用")) + "</td></tr>";
    }
    SendPage(res, U8(u8"软件商城"),
             U8(u8"<p>平台上的设计应用：</p><table><tr><th>名称</th><th>版本</th><th>类别</th></tr>") + rows +
                 "</table>");
  });
  server.Get("/bbs", [](const httplib::Request&, httplib::Response& res) {
    SendPage(res, U8(u8"技术论坛"),
             U8(u8"<ul><li>梁计算的荷载组合怎样设置？</li><li>云端计算排队时间说明</li>"
                u8"<li>新版本大厅的使用体会</li></ul>"));
  });
  server.Get("/library", [](const httplib::Request&, httplib::Response& res) {
    SendPage(res, U8(u8"资料库"),
             U8(u8"<ul><li>混凝土结构设计规范要点</li><li>钢结构连接节点图集</li><li>平台计算服务接口说明</li></ul>"));
  });
  server.Get("/fenwold", [](const httplib::Request&, httplib::Response& res) {
    SendPage(res, U8(u8"栖岩社区"), U8(u8"<p>设计师交流与行业动态。</p><ul><li>本月优秀设计案例</li><li>线上技术讲座预告</li></ul>"));
  });
  server.Get("/help", [services](const httplib::Request&, httplib::Response& res) {
    std::string items;
    for (const ServiceEntry& s : services()) {
      // Services without a help address are left out of the list.
      if (!s.help.empty()) items += "<li><a href=\"" + Escape(s.help) + "\">" + Escape(s.name) + "</a></li>";
    }
    SendPage(res, U8(u8"帮助中心"),
             U8(u8"<p>登录大厅后，在左侧的软件列表中双击服务即可启动；单击服务查看它的帮助。</p><ul>") + items + "</ul>");
  });
  // A help or web page of one of the seed's services, found by its address's path.
  auto servicePage = [services](bool help) {
    // One handler serves both kinds of page: the flag, fixed at registration, chooses which
    // address is compared and which text is shown.
    return [services, help](const httplib::Request& req, httplib::Response& res) {
      for (const ServiceEntry& s : services()) {
        const std::string& address = help ? s.help : s.address;
        // The seed may hold a full address while the request has only its path, so the ends are
        // compared: one ending in "/help/beam" answers a request for /help/beam. The first match
        // in seed order wins. An address with a query string does not match, as req.path has none.
        if (address.empty() || !EndsWith(address, req.path)) continue;
        if (help) {
          SendPage(res, s.name + U8(u8" 帮助"),
                   "<p>" + Escape(s.desc.empty() ? s.name : s.desc) +
                       U8(u8"</p><h2>使用方法</h2><ol><li>在软件列表中双击“") + Escape(s.name) +
                       U8(u8"”启动应用。</li><li>未安装时，大厅会提示下载地址。</li>"
                          u8"<li>计算通过大厅提交到平台的计算节点。</li></ol>"));
        } else {
          SendPage(res, s.name, "<p>" + Escape(s.desc.empty() ? s.name : s.desc) +
                                    U8(u8"</p><p>这是平台上的网页应用，在大厅的标签页中运行。</p>"));
        }
        return;
      }
      SendPage(res, U8(u8"页面不存在"), U8(u8"<p>没有找到这个服务的页面。</p>"), 404);
    };
  };
  // The pattern takes a single path segment; a deeper path gets the general 404 page.
  server.Get(R"(/help/[^/]+)", servicePage(true));
  server.Get(R"(/apps/[^/]+)", servicePage(false));

  server.Get("/about", [](const httplib::Request&, httplib::Response& res) {
    SendPage(res, U8(u8"关于栖岩平台"), U8(u8"<p>栖岩平台为工程设计应用提供服务与云端计算。</p>"));
  });
  server.Get("/right", [](const httplib::Request&, httplib::Response& res) {
    SendPage(res, U8(u8"用户权限"),
             U8(u8"<table><tr><th>权限</th><th>状态</th></tr><tr><td>桌面应用</td><td>已开通</td></tr>"
                u8"<tr><td>云端计算</td><td>已开通</td></tr></table>"));
  });
  server.Get("/register", [](const httplib::Request&, httplib::Response& res) {
    SendPage(res, U8(u8"申请账号"),
             U8(u8"<form method=\"post\" action=\"/register\"><label>账号 <input name=\"account\"></label>"
                u8"<label>密码 <input type=\"password\" name=\"newPassword\"></label>"
                u8"<label>电子邮件 <input name=\"email\"></label><button type=\"submit\">提交申请</button></form>"));
  });
  // Only answers: nothing is stored, so an account named here can log in only if the seed already
  // has it.
  server.Post("/register", [](const httplib::Request& req, httplib::Response& res) {
    httplib::Params fields = FormFields(req);
    const std::string account = Field(fields, "account");
    if (account.empty()) {
      SendPage(res, U8(u8"申请账号"), U8(u8"<p class=\"error\">请填写账号。</p><p><a href=\"/register\">返回</a></p>"), 400);
      return;
    }
    SendPage(res, U8(u8"申请已提交"),
             U8(u8"<p>账号“") + Escape(account) + U8(u8"”的申请已收到，审核后将以电子邮件通知您。</p>"));
  });
  server.Get("/findpassword", [](const httplib::Request&, httplib::Response& res) {
    SendPage(res, U8(u8"找回密码"),
             U8(u8"<form method=\"post\" action=\"/findpassword\"><label>账号 <input name=\"account\"></label>"
                u8"<label>电子邮件 <input name=\"email\"></label><button type=\"submit\">发送重置邮件</button></form>"));
  });
  // No account is looked up, so the reply is the same whether or not it exists.
  server.Post("/findpassword", [](const httplib::Request& req, httplib::Response& res) {
    httplib::Params fields = FormFields(req);
    SendPage(res, U8(u8"找回密码"),
             U8(u8"<p>如果账号“") + Escape(Field(fields, "account")) + U8(u8"”存在，重置密码的邮件已发送到它登记的邮箱。</p>"));
  });

  // Built for each request, so changed credentials in the seed show in the next download.
  server.Get("/cfg/AppConfig.ini", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(OfferedAppConfig(), "text/plain");
  });
  server.Get("/cfg/ver.ini", [this](const httplib::Request&, httplib::Response& res) {
    // The version is the digest of the very text served as AppConfig.ini: it stays the same while
    // the text does and changes with it.
    res.set_content("[version]\r\nAppConfigVer=" + Md5Hex(OfferedAppConfig()) + "\r\n", "text/plain");
  });

  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Fills in only a 404 without a body, such as an unknown path. Pages that handlers send with
    // 404, 401 or 400 keep their own text.
    if (res.status == 404 && res.body.empty()) SendPage(res, U8(u8"页面不存在"), U8(u8"<p>您访问的页面不存在。</p>"), 404);
  });
  // Turns an exception that leaves a handler into a plain 500 page, without its details.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    SendPage(res, U8(u8"服务器错误"), U8(u8"<p>请求无法处理。</p>"), 500);
  });

  // The port is already bound, so the thread only has to listen. Waiting until the server runs
  // means that callers can connect once Start returns, and that a Stop right afterwards finds a
  // running server to end.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: stop makes the listening call return, join waits for the thread that still
// uses the server, and only then is the server freed. A second call finds nothing left to do.
void WebSite::Stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace platform_sim
