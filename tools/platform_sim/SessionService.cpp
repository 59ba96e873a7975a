#include "tools/platform_sim/SessionService.h"

#include "tools/platform_sim/PlatformSim.h"
#include "tools/platform_sim/SimSoap.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace platform_sim {

namespace {

// The service's own schema namespaces. The answers use other prefixes than the client's table,
// as a real server may: the client must match by URI.
constexpr const char* kNsAuth = "http://schema.platform.example/schema/AuthenticAndAuthorirySchema";
constexpr const char* kNsInvoke = "http://schema.platform.example/schema/ServerLevelInvokeInfoSchema";
constexpr const char* kNsCompute = "http://schema.platform.example/";
// Used in both directions: the handler refuses a request whose operation element is not in this
// namespace, and Envelope declares it for the response element.
constexpr const char* kNsOps = "http://service.platform.example/";

// Platform codes the stand-in answers with.
constexpr const char* kCodeBadAccount = "12107";
constexpr const char* kCodeNotLoggedOn = "12799";
constexpr const char* kCodeTakenOver = "12204";
// The same missing session is reported in two ways: prepareRun, run and finishRun answer with this
// code, while heartbeatTransmit, GetLoginState and logout answer with kCodeNotLoggedOn.
constexpr const char* kCodeNoSession = "12103";
constexpr const char* kCodeAppliedTwice = "12109";
constexpr const char* kCodeNoContext = "13006";

// Quotes stay as they are, so the result fits element text but not attribute values. Text without
// special characters is returned after a single scan.
std::string Escape(const std::string& text) {
  if (std::none_of(text.begin(), text.end(), [](char c) { return c == '<' || c == '>' || c == '&'; })) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Element(const std::string& name, const std::string& text) {
  return "<" + name + ">" + Escape(text) + "</" + name + ">";
}

// Formats in UTC, which the trailing Z promises: 86400 gives 1970-01-02T00:00:00Z whatever the
// machine's time zone.
std::string DateTime(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const std::string& bytes) {
  // Rounds up to whole groups and fills them with '=', so the tail code only overwrites the digits
  // it has: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3, o += 4) {
    unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
  // One or two bytes are left. For the single byte 'M' (77) the digits are 19 and 16, giving "TQ"
  // followed by the two '=' already in place.
  if (i < bytes.size()) {
    unsigned v = (in[i] << 16) | (i + 1 < bytes.size() ? in[i + 1] << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (i + 1 < bytes.size()) o[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

// Digit values; 64 marks what the decoder skips, 255 what no base64 text holds.
struct Base64Values {
  unsigned char value[256];
  Base64Values() {
    // The order matters: everything starts out as invalid, then the digits and the skipped
    // characters overwrite their own entries.
    std::fill(value, value + 256, 255);
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    for (unsigned char c : {'=', ' ', '\n', '\r', '\t'}) value[c] = 64;
  }
};
const Base64Values kValues;

// Decodes whole groups quickly and falls back to one character at a time around line breaks,
// padding and the tail. Returns nullopt at the first character outside the table; an empty text
// gives an empty string.
std::optional<std::string> Base64Decode(const std::string& text) {
  // An upper bound: each group of four digits yields three bytes, and the extra 3 cover an
  // incomplete last group. The real length is set at the end.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t n = 0, i = 0;
  unsigned acc = 0;
  int bits = 0;
  while (i < size) {
    // Whole groups of four digits first.
    while (bits == 0 && i + 4 <= size) {
      const unsigned a = kValues.value[in[i]], b = kValues.value[in[i + 1]], c = kValues.value[in[i + 2]],
                     d = kValues.value[in[i + 3]];
      // Digits are below 64, so their OR stays below 64 too, while both marks, 64 and 255, push it
      // to 64 or more. One test therefore covers all four characters.
      if ((a | b | c | d) >= 64) break;
      const unsigned v = (a << 18) | (b << 12) | (c << 6) | d;
      out[n] = static_cast<char>(v >> 16);
      out[n + 1] = static_cast<char>(v >> 8);
      out[n + 2] = static_cast<char>(v);
      n += 3;
      i += 4;
    }
    if (i == size) break;
    // Takes one character and then lets the outer loop try whole groups again, which works only
    // when no bits are pending. After a line break between two groups the fast path resumes at
    // once.
    const unsigned char v = kValues.value[in[i++]];
    if (v == 64) continue;
    if (v == 255) return std::nullopt;
    acc = (acc << 6) | v;
    bits += 6;
    // For "TQ==" acc reaches 19 * 64 + 16 = 1232 with 12 bits; shifting out the spare 4 gives 77,
    // 'M'. Those 4 bits are dropped when the text ends.
    if (bits >= 8) {
      bits -= 8;
      out[n++] = static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  out.resize(n);
  return out;
}

// The session fields a request carries in usi.
struct UsiFields {
  // The key into SimState::sessions, as handed out in the answer to login.
  std::string permissionStub;
  std::string userName;
  std::string lanIp;
  std::string wanIP;
};

// A missing usi or sub-element yields empty strings instead of an error. An empty stub then
// matches no session, because login's stubs all start with "stub-".
UsiFields ReadUsi(const pugi::xml_node& op) {
  UsiFields f;
  pugi::xml_node usi = Child(op, "usi");
  pugi::xml_node server = Child(usi, "serverFilled");
  pugi::xml_node native = Child(usi, "nativeFilled");
  f.permissionStub = ChildText(server, "permissionStub");
  f.wanIP = ChildText(server, "wanIP");
  f.userName = ChildText(native, "userName");
  f.lanIp = ChildText(native, "lanIp");
  return f;
}

// The same three fields appear under two namespaces, so the caller picks the prefix: "i" for the
// invoke schema, "c" inside the answer of run. Both are declared by Envelope.
std::string Outcome(const char* prefix, const std::string& result, const std::string& content,
                    const std::string& source) {
  std::string p = std::string(prefix) + ":";
  return Element(p + "infoInvokeResult", result) + Element(p + "infoContent", content) +
         Element(p + "infoSource", source);
}

std::string ServerFilledXml(const SimSession& s) {
  return "<a:serverFilled>" + Element("a:wanIP", s.wanIP) + Element("a:loginTime", DateTime(s.loginTime)) +
         Element("a:permissionStub", s.permissionStub) + Element("a:userId", s.userId) +
         Element("a:lastVisitTime", DateTime(s.lastVisitTime)) + "</a:serverFilled>";
}

std::string NativeFilledXml(const SimSession& s) {
  // SimSession keeps no password, so the element is sent empty.
  return "<a:nativeFilled>" + Element("a:userName", s.userName) + Element("a:password", "") +
         Element("a:lanIp", s.lanIp) + "</a:nativeFilled>";
}

// A RuntimeUserStateInfoDefine; session may be null (no userStateInfo).
std::string RuntimeState(const SimSession* session, const std::string& result, const std::string& code,
                         const std::string& source) {
  // Keep this tag free of prefix and attributes here, in InvokeReturn and in run: the Oversized
  // fault searches the finished text for exactly "<return>" to place its padding.
  std::string out = "<return>";
  if (session) out += "<a:userStateInfo>" + ServerFilledXml(*session) + NativeFilledXml(*session) + "</a:userStateInfo>";
  out += "<a:serverLeveInvokeInfo>" + Outcome("i", result, code, source) + "</a:serverLeveInvokeInfo>";
  return out + "</return>";
}

std::string InvokeReturn(const std::string& result, const std::string& code, const std::string& source) {
  return "<return>" + Outcome("i", result, code, source) + "</return>";
}

std::string Envelope(const std::string& operation, const std::string& inner, bool withHeader) {
  std::string out;
  out.reserve(inner.size() + 512);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  out += std::string("<S:Envelope xmlns:S=\"") + kSoap11Envelope + "\">";
  if (withHeader) out += "<S:Header/>";
  // All prefixes used by the fragment helpers are declared on the response element. A fragment
  // with a new prefix needs its declaration here, or the answer is no longer namespace-correct
  // XML.
  out += "<S:Body><o:" + operation + "Response xmlns:o=\"" + kNsOps + "\" xmlns:a=\"" + kNsAuth + "\" xmlns:i=\"" +
         kNsInvoke + "\" xmlns:c=\"" + kNsCompute + "\">";
  out += inner;
  out += "</o:" + operation + "Response></S:Body></S:Envelope>";
  return out;
}

// A non-zero fixedLoginTime freezes the clock for login and heartbeat times alike, which makes
// answers repeatable.
std::int64_t Now(const SimState& state) {
  return state.fixedLoginTime ? state.fixedLoginTime : static_cast<std::int64_t>(std::time(nullptr));
}

// Finds the account in the seed: <account name=".." password=".." userId=".."/>.
pugi::xml_node FindAccount(SimState& state, const std::string& name) {
  // The first account with the name wins. Without a loaded seed there are no children to visit, so
  // the lookup returns an empty node and login answers kCodeBadAccount.
  for (pugi::xml_node a : state.seed.document_element().children("account")) {
    if (name == a.attribute("name").value()) return a;
  }
  return {};
}

// The session a request's usi names, or null.
SimSession* FindSession(SimState& state, const UsiFields& usi) {
  // The pointer leads into the map and stays valid until that entry is erased, so it must not
  // outlive the caller's hold on the mutex.
  auto it = state.sessions.find(usi.permissionStub);
  return it == state.sessions.end() ? nullptr : &it->second;
}

// Builds the answer of one operation under the state's lock. `planned` is the operation's
// planned fault of kind Failed or TakenOver, or None.
std::string Answer(SimState& state, const SoapRequest& req, const FaultSpec& planned, const std::string& peer) {
  // Each operation tests a planned failure before anything else, so an injected failure changes
  // neither sessions nor contexts. An operation name that matches no branch falls through to an
  // empty string, which the handler turns into a SOAP fault.
  const std::string& op = req.operationName;
  const pugi::xml_node& node = req.operation;
  bool header = state.answerWithHeader;
  auto failed = [&](const std::string& code) { return code.empty() ? std::string("12102") : code; };

  if (op == "login") {
    pugi::xml_node nui = Child(node, "nui");
    std::string user = ChildText(nui, "userName");
    std::string password = ChildText(nui, "password");
    if (planned.kind == FaultKind::Failed)
      return Envelope(op, RuntimeState(nullptr, "failed", failed(planned.code), "login"), header);
    pugi::xml_node account = FindAccount(state, user);
    if (!account || password != account.attribute("password").value())
      return Envelope(op, RuntimeState(nullptr, "failed", kCodeBadAccount, "login"), header);
    // A second login of the same account takes the earlier session over.
    for (auto& [stub, s] : state.sessions) {
      // The old session is marked, not erased, so its stub is still found and gets the taken-over
      // code instead of "not logged on". This has to run before the new session is stored, or the
      // new one would be marked as well.
      if (s.userName == user) s.takenOver = true;
    }
    SimSession s;
    s.userName = user;
    s.userId = account.attribute("userId").value();
    s.permissionStub = "stub-" + std::to_string(state.nextStub++);
    s.wanIP = state.wanIP.empty() ? peer : state.wanIP;
    s.lanIp = ChildText(nui, "lanIp");
    s.loginTime = Now(state);
    s.lastVisitTime = s.loginTime;
    auto& stored = state.sessions[s.permissionStub] = s;
    return Envelope(op, RuntimeState(&stored, "success", "0", "login"), header);
  }

  UsiFields usi = ReadUsi(node);
  SimSession* session = FindSession(state, usi);
  // A planned TakenOver does not mark the session itself; once the fault is used up or cleared,
  // the same stub works again. It also applies to a stub that names no session. logout and
  // finishRun do not look at this flag.
  bool takenOver = planned.kind == FaultKind::TakenOver || (session && session->takenOver);
  std::string takenCode = planned.kind == FaultKind::TakenOver && !planned.code.empty() ? planned.code : kCodeTakenOver;

  if (op == "heartbeatTransmit") {
    if (planned.kind == FaultKind::Failed)
      return Envelope(op, RuntimeState(nullptr, "failed", failed(planned.code), op), header);
    if (takenOver) return Envelope(op, RuntimeState(nullptr, "failed", takenCode, op), header);
    if (!session) return Envelope(op, RuntimeState(nullptr, "failed", kCodeNotLoggedOn, op), header);
    ++session->heartbeats;
    session->lastVisitTime = Now(state);
    if (!state.wanIP.empty()) session->wanIP = state.wanIP;
    return Envelope(op, RuntimeState(session, "success", "0", op), header);
  }
  if (op == "GetLoginState") {
    if (planned.kind == FaultKind::Failed)
      return Envelope(op, RuntimeState(nullptr, "failed", failed(planned.code), op), header);
    // The result word here is "exception", whereas heartbeatTransmit reports the same condition as
    // "failed".
    if (takenOver) return Envelope(op, RuntimeState(nullptr, "exception", takenCode, op), header);
    if (!session) return Envelope(op, RuntimeState(nullptr, "failed", kCodeNotLoggedOn, op), header);
    // Unlike a heartbeat, this query leaves lastVisitTime and the heartbeat count untouched.
    return Envelope(op, RuntimeState(session, "success", "0", op), header);
  }
  if (op == "logout") {
    if (planned.kind == FaultKind::Failed) return Envelope(op, InvokeReturn("failed", failed(planned.code), op), header);
    if (!session) return Envelope(op, InvokeReturn("failed", kCodeNotLoggedOn, op), header);
    // The session pointer is dangling from here on. Contexts opened under the session stay until
    // finishRun.
    state.sessions.erase(usi.permissionStub);
    return Envelope(op, InvokeReturn("success", "0", op), header);
  }

  // A missing or non-numeric id reads as 0, which is then used as a key like any other.
  long long gid = Child(node, "globalAssignedId").text().as_llong();
  if (op == "prepareRun") {
    if (planned.kind == FaultKind::Failed) return Envelope(op, InvokeReturn("failed", failed(planned.code), op), header);
    if (takenOver) return Envelope(op, InvokeReturn("failed", takenCode, op), header);
    if (!session) return Envelope(op, InvokeReturn("failed", kCodeNoSession, op), header);
    // Ids are shared by all sessions, so an id prepared once is refused for everyone until
    // finishRun removes it.
    if (state.contexts.count(gid)) return Envelope(op, InvokeReturn("failed", kCodeAppliedTwice, op), header);
    SimContext ctx;
    ctx.threadNum = Child(node, "threadNum").text().as_llong();
    ctx.userId = session->userId;
    state.contexts[gid] = ctx;
    return Envelope(op, InvokeReturn("success", "0", op), header);
  }
  if (op == "finishRun") {
    if (planned.kind == FaultKind::Failed) return Envelope(op, InvokeReturn("failed", failed(planned.code), op), header);
    if (!session) return Envelope(op, InvokeReturn("failed", kCodeNoSession, op), header);
    if (!state.contexts.erase(gid)) return Envelope(op, InvokeReturn("failed", kCodeNoContext, op), header);
    return Envelope(op, InvokeReturn("success", "0", op), header);
  }
  if (op == "run") {
    // Failures of run nest the outcome in serverLevelInvokeInfoDefine under prefix "c" and echo
    // the global id, so InvokeReturn's flat form does not fit.
    auto runFailed = [&](const std::string& code) {
      return Envelope(op, "<return><c:serverLevelInvokeInfoDefine>" + Outcome("c", "failed", code, op) +
                              "<c:dllErrorCode>0</c:dllErrorCode><c:dllGlobaAssignedId>" + std::to_string(gid) +
                              "</c:dllGlobaAssignedId></c:serverLevelInvokeInfoDefine></return>",
                      header);
    };
    if (planned.kind == FaultKind::Failed) return runFailed(failed(planned.code));
    if (takenOver) return runFailed(takenCode);
    if (!session) return runFailed(kCodeNoSession);
    auto ctx = state.contexts.find(gid);
    if (ctx == state.contexts.end()) return runFailed(kCodeNoContext);
    // Counted before the input is decoded, so a run with bad base64 counts too.
    ++ctx->second.runs;
    pugi::xml_node array = Child(Child(node, "in"), "inputByteArray");
    auto input = Base64Decode(ChildText(array, "rtByteArrayContent"));
    if (!input) return runFailed("13001");
    // The stand-in's calculation: the input bytes in reverse order, cut to the output length.
    std::string output(input->rbegin(), input->rend());
    long long capacity = Child(node, "outputLength").text().as_llong();
    // Input "abcd" with outputLength 2 becomes "dcba" and then "dc". A missing length reads as 0
    // and empties the output; a negative one turns the cut off.
    if (capacity >= 0 && static_cast<long long>(output.size()) > capacity) output.resize(capacity);
    // Built in one buffer: the text is a whole record's worth.
    std::string inner;
    inner.reserve(output.size() / 3 * 4 + 512);
    inner += "<return><c:outputByteArray>";
    inner += Element("c:byteArrayLength", std::to_string(output.size()));
    inner += "<c:rtByteArrayContent>";
    // Appended without Element, since the base64 alphabet has no character to escape and the text
    // may be large.
    inner += Base64Encode(output);
    inner += "</c:rtByteArrayContent></c:outputByteArray><c:serverLevelInvokeInfoDefine>";
    inner += Outcome("c", "success", "0", op);
    inner += "<c:dllErrorCode>0</c:dllErrorCode><c:dllGlobaAssignedId>" + std::to_string(gid) +
             "</c:dllGlobaAssignedId></c:serverLevelInvokeInfoDefine></return>";
    return Envelope(op, inner, header);
  }
  return {};
}

}  // namespace

void RegisterSessionService(httplib::Server& server, SimState& state) {
  // The handler keeps a reference to the state, so the state must outlive the server.
  server.Post(kSessionServicePath, [&state](const httplib::Request& req, httplib::Response& res) {
    SoapRequest soap;
    bool ok = ParseSoapRequest(req.body, &soap);
    // Logged before any check, so unreadable requests show up too, with an empty operation name.
    // LogRequest locks the mutex itself and must stay outside the locked blocks below.
    LogRequest(state, req, soap.operationName);
    const char* type = SoapContentType(SoapVersion::Soap11);
    if (!ok || NamespaceOf(soap.operation) != kNsOps) {
      res.status = 500;
      res.set_content(SoapFaultEnvelope(SoapVersion::Soap11, ok ? "unknown operation namespace" : soap.error), type);
      return;
    }
    FaultSpec fault;
    std::string body;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      fault = state.TakeFault(soap.operationName);
    }
    if (fault.kind == FaultKind::Slow) {
      ApplyTransportFault(fault, SoapVersion::Soap11, "", res);  // sleeps outside the lock
      // Cleared so that the request goes on as a normal one; otherwise the second
      // ApplyTransportFault below would sleep again.
      fault = {};
    }
    // These answers never reach the service: nothing changes on the platform's side.
    switch (fault.kind) {
      case FaultKind::SoapFault:
      case FaultKind::Malformed:
      case FaultKind::HttpError:
      case FaultKind::WrongElement:
      case FaultKind::Custom:
        ApplyTransportFault(fault, SoapVersion::Soap11, "", res);
        return;
      default:
        break;
    }
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      // The lock was released in between, so other requests may have changed the state; Answer
      // looks the session up afresh.
      body = Answer(state, soap, fault, req.remote_addr);
    }
    if (body.empty()) {
      res.status = 500;
      res.set_content(SoapFaultEnvelope(SoapVersion::Soap11, "no such operation: " + soap.operationName), type);
      return;
    }
    // Truncated and Oversized take effect here, after Answer has done its work: a login whose
    // reply is cut in half has still created its session.
    if (ApplyTransportFault(fault, SoapVersion::Soap11, body, res)) return;
    res.status = 200;
    res.set_content(body, type);
  });
}

}  // namespace platform_sim
