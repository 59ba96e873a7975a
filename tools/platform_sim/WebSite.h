// The web side of the platform stand-in, on a loopback port of its own: the portal home page
// with its login form, the pages behind the hall's six header tabs, the help and web pages of
// the seed's services, the register and find-password pages, and the configuration files the
// platform offers (the AppConfig.ini pointing at the stand-in and its version file).
//
// Pages are UTF-8 HTML in Simplified Chinese. The portal's form posts the fields "username"
// and "password" to /login; the password is checked against the seed's <account> digest and a
// successful login shows who is logged in (and sets a session cookie the portal then shows).
//
// Addresses in the seed may name the stand-in through placeholders, expanded once both ports
// are known: "${web}" (this site) and "${platform}" (the SOAP services), each as
// "http://127.0.0.1:<port>".
#pragma once

#include "tools/platform_sim/IniUpdate.h"
#include "tools/platform_sim/SimState.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace platform_sim {

// One submission of the portal's login form.
struct WebLogin {
  std::string username;
  bool accepted = false;
};

class WebSite {
 public:
  explicit WebSite(SimState& state);
  ~WebSite();
  WebSite(const WebSite&) = delete;
  WebSite& operator=(const WebSite&) = delete;

  // Binds to bind:port (0 = a free port) without serving yet. False with a message on failure.
  bool Bind(const std::string& bind, int port, std::string* error);
  // Serves on a thread; platformBase is the SOAP services' "http://127.0.0.1:<port>".
  void Start(const std::string& platformBase);
  void Stop();

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path = "") const;

  // The keys of an AppConfig.ini that point at the stand-in, in file order.
  std::vector<IniKey> StandInKeys() const;
  // The AppConfig.ini the platform offers: exactly those keys (ASCII only).
  std::string OfferedAppConfig() const;

  // Every login form submission so far, in order.
  std::vector<WebLogin> Logins() const;

  // Replaces "${web}" and "${platform}" in every attribute of the document.
  static void ExpandAddresses(pugi::xml_node node, const std::string& webBase, const std::string& platformBase);

 private:
  struct Impl;
  SimState& state_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace platform_sim
