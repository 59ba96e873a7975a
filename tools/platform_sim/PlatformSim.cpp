/*
 * Runs a local SOAP service on one loopback port beside a small web site on another, both working
 * on the same state. The control routes let a test plant faults, inspect logged requests and
 * change sessions while the service runs, so their handlers take the state's mutex around each
 * access. Starting checks the options and loads data first, then registers the routes and binds
 * both ports, and serves only after that, because some of the data needs the final port numbers.
 * Stopping ends the loop and joins its thread before the server is destroyed.
 */
#include "tools/platform_sim/PlatformSim.h"

#include "tools/platform_sim/SessionService.h"
#include "tools/platform_sim/SimSoap.h"
#include "tools/platform_sim/WebSite.h"

// Set by the build when UserService.cpp is compiled in, so a header without its source never
// leaves the call unresolved.
#ifdef PLATFORM_SIM_HAS_USER_SERVICE
#include "tools/platform_sim/UserService.h"
#endif

#include <httplib.h>

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform_sim {

namespace {

// POST /control/fault?op=NAME&kind=KIND[&count=N][&delay_ms=D][&status=S][&code=C][&size=B]
//   (the request body becomes the Custom answer)
// POST /control/clear              drops every fault, the request log and the sessions
// POST /control/header?on=1|0      answers carry an empty SOAP-ENV:Header or not
// POST /control/takeover?user=NAME marks the user's sessions as taken over elsewhere
// GET  /control/requests           number of logged requests
// GET  /control/request?index=I    raw body of logged request I
void RegisterControl(httplib::Server& server, SimState& state) {
  server.Post("/control/fault", [&state](const httplib::Request& req, httplib::Response& res) {
    std::string op = req.get_param_value("op");
    auto kind = FaultKindFromName(req.get_param_value("kind"));
    if (op.empty() || !kind) {
      res.status = 400;
      res.set_content("need op and a known kind", "text/plain");
      return;
    }
    FaultSpec spec;
    spec.kind = *kind;
    // Parameters that are absent leave the defaults of FaultSpec in place. A value that is not a
    // number makes the conversion throw, and the exception handler set in Start() turns that into
    // a 500 answer.
    if (req.has_param("count")) spec.remaining = std::stoi(req.get_param_value("count"));
    if (req.has_param("delay_ms")) spec.delayMs = std::stoi(req.get_param_value("delay_ms"));
    if (req.has_param("status")) spec.httpStatus = std::stoi(req.get_param_value("status"));
    if (req.has_param("size")) spec.size = std::stoul(req.get_param_value("size"));
    spec.code = req.get_param_value("code");
    spec.body = req.body;
    // The lock is taken after parsing, so a malformed request leaves the state unchanged. There is
    // one fault per operation: a new one replaces the old, and kind None removes it.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (spec.kind == FaultKind::None) {
      state.faults.erase(op);
    } else {
      state.faults[op] = spec;
    }
    res.set_content("ok", "text/plain");
  });
  server.Post("/control/clear", [&state](const httplib::Request&, httplib::Response& res) {
    // One lock covers all the resets, so a handler that takes the same mutex sees the state either
    // before or after them, never halfway.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.faults.clear();
    state.requests.clear();
    state.sessions.clear();
    state.contexts.clear();
    state.answerWithHeader = false;
    res.set_content("ok", "text/plain");
  });
  server.Post("/control/header", [&state](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.answerWithHeader = req.get_param_value("on") == "1";
    res.set_content("ok", "text/plain");
  });
  server.Post("/control/takeover", [&state](const httplib::Request& req, httplib::Response& res) {
    std::string user = req.get_param_value("user");
    int marked = 0;
    std::lock_guard<std::mutex> lock(state.mutex);
    // Sessions are marked and stay in the map. The answer is how many matched, 0 for an unknown
    // user.
    for (auto& [stub, session] : state.sessions) {
      if (session.userName == user) {
        session.takenOver = true;
        ++marked;
      }
    }
    res.set_content(std::to_string(marked), "text/plain");
  });
  server.Get("/control/requests", [&state](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(state.mutex);
    res.set_content(std::to_string(state.requests.size()), "text/plain");
  });
  server.Get("/control/request", [&state](const httplib::Request& req, httplib::Response& res) {
    // Indices start at 0. A missing or non-numeric index throws and is answered with 500, one past
    // the end with 404.
    std::size_t index = std::stoul(req.get_param_value("index"));
    std::lock_guard<std::mutex> lock(state.mutex);
    if (index >= state.requests.size()) {
      res.status = 404;
      return;
    }
    res.set_content(state.requests[index].body, "text/xml");
  });
}

}  // namespace

PlatformSim::PlatformSim() : update_(std::make_unique<UpdateService>()), web_(std::make_unique<WebSite>(state_)) {}

// Destroying a thread that is still joinable would terminate the program, so the loop is stopped
// and joined first.
PlatformSim::~PlatformSim() { Stop(); }

bool PlatformSim::Start(const SimOptions& options, std::string* error) {
  in_addr addr{};
  // inet_pton() takes numeric IPv4 addresses only, so a host name is refused as well. Shifting the
  // host-order value right by 24 bits leaves the first octet, which must be 127.
  if (inet_pton(AF_INET, options.bind.c_str(), &addr) != 1 ||
      (ntohl(addr.s_addr) >> 24) != 127) {
    if (error) *error = "the stand-in binds to a loopback address only: " + options.bind;
    return false;
  }
  if (!options.seedPath.empty() && !state_.LoadSeed(options.seedPath, error)) return false;
  if (!update_->Init(options.update, error)) return false;

  server_ = std::make_unique<httplib::Server>();
  // An answer leaves at once, not after the client's delayed acknowledgement of its head.
  server_->set_tcp_nodelay(true);
  server_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("bad request", "text/plain");
      });
  RegisterControl(*server_, state_);
  RegisterSessionService(*server_, state_);
  update_->Register(*server_, state_);
#ifdef PLATFORM_SIM_HAS_USER_SERVICE
  RegisterUserService(*server_, state_);
#endif

  // Port 0 lets the system pick a free port, and port_ then holds the real number. Failure of
  // either call ends up as a value that is not positive.
  if (options.port == 0) {
    port_ = server_->bind_to_any_port(options.bind);
  } else {
    port_ = server_->bind_to_port(options.bind, options.port) ? options.port : -1;
  }
  if (port_ <= 0) {
    if (error) *error = "cannot bind " + options.bind + ":" + std::to_string(options.port);
    server_.reset();
    port_ = 0;
    return false;
  }
  // The offer is given the port, so it has to wait until binding has settled the number.
  if (!options.update.clientVersion.empty()) update_->Offer(state_, port_, options.update.clientVersion);
  if (!web_->Bind(options.bind, options.webPort, error)) {
    // The serving thread has not been started yet, so dropping the server is enough to undo the
    // binding.
    server_.reset();
    port_ = 0;
    return false;
  }
  // Nothing serves yet: the seed's addresses can name both ports.
  WebSite::ExpandAddresses(state_.seed, web_->Url(), Url());
  web_->Start(Url());
  // The thread works on this object through the captured pointer, so the object has to stay in
  // place until Stop() has joined it.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The socket already listens; wait for the loop so that Stop() cannot miss it.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// Copes with a start that failed halfway and with repeated calls, as the server and the thread are
// tested before use. The order matters: stop() makes the loop return, join() waits for that, and
// only then is the server the loop was using destroyed.
void PlatformSim::Stop() {
  web_->Stop();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

std::string PlatformSim::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Binds to port 0 so that the system picks a number, and reads it back with getsockname(). Returns
// 0 when any step fails. The socket is closed before the return, so the number is not reserved for
// the caller.
int UnusedLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
    port = ntohs(sa.sin_port);
  }
  close(fd);
  return port;
}

}  // namespace platform_sim
