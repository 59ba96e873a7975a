// Shared state of the platform stand-in: the seed document, the fault plan, the request log and
// the session service's live data. Every service of the stand-in registers its handlers on one
// httplib::Server and works on one SimState; handlers run on the server's worker threads, so
// everything here is guarded by `mutex`.
//
// The user web service joins through tools/platform_sim/UserService.{h,cpp}: when they exist,
// UserService.cpp is compiled into platform_sim_lib and PlatformSim calls
//   void platform_sim::RegisterUserService(httplib::Server& server, SimState& state);
// once at start, before the server listens. SimSoap.h has the envelope, logging and fault
// helpers; the control endpoints (PlatformSim.cpp) fill `faults` for any operation name.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform_sim {

// What a handler does instead of (or before) its normal answer.
enum class FaultKind {
  None,
  SoapFault,     // a SOAP Fault envelope, HTTP 500
  Slow,          // sleep delayMs, then answer normally
  Failed,        // the service's own failure outcome carrying `code` (for the session service:
                 // infoInvokeResult "failed", infoContent = code)
  TakenOver,     // the session was taken over elsewhere (session service: the taken-over code)
  Malformed,     // a body that is not well-formed XML
  Truncated,     // the normal answer cut in half
  HttpError,     // status `httpStatus` with a short text body
  WrongElement,  // a well-formed envelope whose body holds an unexpected element
  Oversized,     // the normal answer padded with an unknown element of `size` bytes
  Custom,        // `body` sent verbatim as text/xml with status `httpStatus` (200 unless set)
};

struct FaultSpec {
  FaultKind kind = FaultKind::None;
  int remaining = -1;      // number of requests it applies to; -1 = until cleared
  int delayMs = 0;         // Slow
  int httpStatus = 0;      // HttpError (default 500), Custom (default 200)
  std::string code;        // Failed / TakenOver: the platform result code
  std::string body;        // Custom
  std::size_t size = 0;    // Oversized
};

struct LoggedRequest {
  std::string operation;   // local name of the body's first element ("" when unreadable)
  std::string path;
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // First header value with this name (case-insensitive), or nullopt.
  std::optional<std::string> Header(const std::string& name) const;
};

// A logged-on session of the session service.
struct SimSession {
  std::string userName;
  std::string userId;
  std::string permissionStub;
  std::string wanIP;
  std::string lanIp;
  std::int64_t loginTime = 0;
  std::int64_t lastVisitTime = 0;
  bool takenOver = false;
  std::int64_t heartbeats = 0;
};

// A calculation context opened by prepareRun.
struct SimContext {
  std::int64_t threadNum = 0;
  std::string userId;
  std::int64_t runs = 0;
};

struct SimState {
  std::mutex mutex;

  // The seed file's document. Each service reads its own elements from it; the session service
  // takes <account name=".." password=".." userId=".."/> children of the root.
  pugi::xml_document seed;

  // Fault plan keyed by operation name ("login", "run", "QueryUerInfo", ...).
  std::map<std::string, FaultSpec> faults;

  // Raw requests in arrival order (every service logs what it received).
  std::vector<LoggedRequest> requests;

  // When set, every SOAP answer carries an empty SOAP-ENV:Header.
  bool answerWithHeader = false;

  // Session service knobs: the wanIP it reports (empty = the peer's address) and a fixed
  // login time in seconds since 1970 (0 = the clock).
  std::string wanIP;
  std::int64_t fixedLoginTime = 0;

  // Session service data, keyed by permission stub / global id.
  std::map<std::string, SimSession> sessions;
  std::map<std::int64_t, SimContext> contexts;
  std::int64_t nextStub = 1;

  // Takes the fault planned for `operation`, counting it down; kind None when there is none.
  // Call with `mutex` held.
  FaultSpec TakeFault(const std::string& operation);

  // Loads the seed document from a file; false (and a message) when it cannot be read.
  bool LoadSeed(const std::string& path, std::string* error);
};

// Parses a fault kind by its control name ("soap_fault", "slow", ...); nullopt when unknown.
std::optional<FaultKind> FaultKindFromName(const std::string& name);

}  // namespace platform_sim
