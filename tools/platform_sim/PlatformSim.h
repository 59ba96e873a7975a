// The platform stand-in as an object: one loopback HTTP server on its own thread with every
// service of the stand-in registered on it. The program platform_sim wraps it; in-process tests
// run it directly and reach into State().
#pragma once

#include "tools/platform_sim/SimState.h"
#include "tools/platform_sim/UpdateService.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace platform_sim {

struct SimOptions {
  std::string bind = "127.0.0.1";  // loopback only
  int port = 0;                    // 0 = pick a free one
  std::string seedPath;            // empty = no accounts
  UpdateOptions update;            // the client update
  int webPort = 0;                 // the web site's own port; 0 = pick a free one
};

class WebSite;

class PlatformSim {
 public:
  PlatformSim();
  ~PlatformSim();
  PlatformSim(const PlatformSim&) = delete;
  PlatformSim& operator=(const PlatformSim&) = delete;

  // Loads the seed, binds and starts serving on a thread. False with a message on failure.
  bool Start(const SimOptions& options, std::string* error = nullptr);
  void Stop();

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path = "") const;
  SimState& State() { return state_; }
  UpdateService& Update() { return *update_; }
  // The platform's web pages, on a port of their own.
  WebSite& Web() { return *web_; }

 private:
  SimState state_;
  std::unique_ptr<UpdateService> update_;
  std::unique_ptr<httplib::Server> server_;
  std::unique_ptr<WebSite> web_;
  std::thread thread_;
  int port_ = 0;
};

// The session and compute service's path on the stand-in.
inline constexpr const char* kSessionServicePath = "/ClientServer/ClientServerService";

// Returns a loopback port on which nothing listens (bound once, then closed), for tests of
// refused connections. 0 when no port could be had.
int UnusedLoopbackPort();

}  // namespace platform_sim
