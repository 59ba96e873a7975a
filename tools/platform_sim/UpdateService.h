// The stand-in's client update: it can offer a newer hall version through the user service's
// <clientVersion> record, and serves the hall's installer with its detached signature.
//
// At start it makes two EC key pairs: the platform's key, whose public half the hall is to
// trust (written to `keyFile` and served at GET /control/installer_key), and a stranger's key
// for wrongly signed installers. The installer is a small shell script that appends one line
// ("<UTC time> <arguments>") to its record file and exits with the planned status.
//
//   GET  /download/VelkClientSetup        the installer
//   GET  /download/VelkClientSetup.sig    its signature (SHA-256, ECDSA, DER), unless unsigned
//   POST /control/client_update?version=V[&info=TEXT][&signature=good|none|wrong][&exit=N]
//        offers version V (the update address is this server's installer) and plans how the
//        installer is signed and how it exits; every parameter but version is optional
//   GET  /control/installer_key           the trusted public key (PEM)
#pragma once

#include "tools/platform_sim/SimState.h"

#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace platform_sim {

inline constexpr const char* kInstallerPath = "/download/VelkClientSetup";

enum class InstallerSignature { Good, None, Wrong };

struct UpdateOptions {
  std::string clientVersion;  // offered at start when not empty
  std::string keyFile;        // where the trusted public key is written; empty = nowhere
  std::string installerLog;   // the installer's record file; empty = "$HOME/VelkClientSetup.log"
};

class UpdateService {
 public:
  UpdateService();
  ~UpdateService();
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // Makes the key pairs and writes the public key file. False with a message on failure.
  bool Init(const UpdateOptions& options, std::string* error);
  void Register(httplib::Server& server, SimState& state);

  // Offers `version` with this server's installer as the update address (port: this server's).
  void Offer(SimState& state, int port, const std::string& version, const std::string& info = "");
  void Plan(InstallerSignature signature, int exitCode);

  const std::string& PublicKeyPem() const { return publicPem_; }
  std::string InstallerBody() const;
  // The signature served beside the installer; empty when it is served unsigned.
  std::string SignatureBody() const;

 private:
  struct Keys;
  std::unique_ptr<Keys> keys_;
  std::string publicPem_;
  std::string installerLog_;
  mutable std::mutex mutex_;
  InstallerSignature signature_ = InstallerSignature::Good;
  int exitCode_ = 0;
};

}  // namespace platform_sim
