/*
 * Serves a signed shell-script installer over HTTP and points the seed's client version record at
 * it. Init makes both key pairs and has to succeed first, because signing reads them. Plan stores
 * how the script is signed and how it exits, and the script and signature are built afresh for
 * each request, so a new plan shows at once. The plan has its own mutex and the seed has
 * SimState's; no method here holds both together.
 */
#include "tools/platform_sim/UpdateService.h"

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <fstream>

namespace platform_sim {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Null when OpenSSL cannot make the key; Init tests for that before it uses either one.
KeyPtr MakeKey() { return KeyPtr(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

std::string PublicPem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1) return {};
  char* data = nullptr;
  // The memory belongs to the BIO, so the text is copied into a string before the BIO is freed on
  // return.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string SignWith(EVP_PKEY* key, const std::string& bytes) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::size_t size = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // With no output buffer, EVP_DigestSign only reports the largest size the signature may take.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &size, data, bytes.size()) != 1) {
    return {};
  }
  std::string signature(size, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, data, bytes.size()) != 1)
    return {};
  // A DER-coded ECDSA signature varies in length: for P-256 the buffer holds 72 bytes while the
  // result is often 70 or 71. The unused tail has to go, or it would be served as part of the
  // signature.
  signature.resize(size);
  return signature;
}

// A text as one single-quoted shell word.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

}  // namespace

// Defined here so that the header needs no OpenSSL. A KeyPtr carries a function pointer as its
// deleter and has no default constructor, hence the explicit null values.
struct UpdateService::Keys {
  KeyPtr trusted{nullptr, &EVP_PKEY_free};
  KeyPtr stranger{nullptr, &EVP_PKEY_free};
};

UpdateService::UpdateService() : keys_(std::make_unique<Keys>()) {}

// Has to stand after Keys is complete, since destroying the unique_ptr deletes it.
UpdateService::~UpdateService() = default;

bool UpdateService::Init(const UpdateOptions& options, std::string* error) {
  // Each Init makes new keys, so a public key kept from an earlier run no longer verifies the
  // installer.
  keys_->trusted = MakeKey();
  keys_->stranger = MakeKey();
  if (!keys_->trusted || !keys_->stranger) {
    if (error) *error = "cannot make the installer signing keys";
    return false;
  }
  publicPem_ = PublicPem(keys_->trusted.get());
  // The installer runs in some other folder: a relative name would land there.
  installerLog_ = options.installerLog.empty() ? std::string() : std::filesystem::absolute(options.installerLog).string();
  if (!options.keyFile.empty()) {
    // Written whole under another name and renamed, so a reader never sees half a key.
    const std::string tmp = options.keyFile + ".tmp";
    {
      // The inner block closes the stream, and so writes out its buffer, before the file is
      // renamed.
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << publicPem_;
      if (!out) {
        if (error) *error = "cannot write " + tmp;
        return false;
      }
    }
    if (std::rename(tmp.c_str(), options.keyFile.c_str()) != 0) {
      if (error) *error = "cannot write " + options.keyFile;
      return false;
    }
  }
  return !publicPem_.empty();
}

std::string UpdateService::InstallerBody() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The default stays in double quotes so that the shell expands $HOME when the script runs; a
  // configured path is quoted literally.
  const std::string log = installerLog_.empty() ? std::string("\"$HOME/VelkClientSetup.log\"") : ShellQuote(installerLog_);
  return "#!/bin/sh\n"
         "# VelkClient setup as the platform stand-in serves it: it only records that it ran.\n"
         "printf '%s %s\\n' \"$(date -u +%Y-%m-%dT%H:%M:%SZ)\" \"$*\" >> " +
         log + "\nexit " + std::to_string(exitCode_) + "\n";
}

std::string UpdateService::SignatureBody() const {
  InstallerSignature signature;
  {
    // The lock ends before InstallerBody is called, because that takes the same non-recursive
    // mutex and would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    signature = signature_;
  }
  if (signature == InstallerSignature::None) return {};
  EVP_PKEY* key = signature == InstallerSignature::Good ? keys_->trusted.get() : keys_->stranger.get();
  // The script contains the exit code, so script and signature match only when both are fetched
  // under the same plan.
  return SignWith(key, InstallerBody());
}

void UpdateService::Plan(InstallerSignature signature, int exitCode) {
  std::lock_guard<std::mutex> lock(mutex_);
  signature_ = signature;
  exitCode_ = exitCode;
}

void UpdateService::Offer(SimState& state, int port, const std::string& version, const std::string& info) {
  std::lock_guard<std::mutex> lock(state.mutex);
  pugi::xml_node root = state.seed.document_element();
  if (!root) root = state.seed.append_child("platform");
  pugi::xml_node service = root.child("userService");
  if (!service) service = root.append_child("userService");
  pugi::xml_node record = service.child("clientVersion");
  if (!record) record = service.append_child("clientVersion");
  // Reuses an attribute that exists: appending blindly would add a second one of the same name,
  // and lookups would still find the old value.
  auto set = [&record](const char* name, const std::string& value) {
    pugi::xml_attribute a = record.attribute(name);
    if (!a) a = record.append_attribute(name);
    a = value.c_str();
  };
  set("Version", version);
  set("UpdateURL", "http://127.0.0.1:" + std::to_string(port) + kInstallerPath);
  set("UpdateInfo", info);
  // A date the seed already carries is kept.
  if (!record.attribute("LastUpdateTime")) set("LastUpdateTime", "2026-01-01");
}

// The handlers hold this object and the state by reference, so both must outlive the server.
void UpdateService::Register(httplib::Server& server, SimState& state) {
  server.Get(kInstallerPath, [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(InstallerBody(), "application/octet-stream");
  });
  server.Get(std::string(kInstallerPath) + ".sig", [this](const httplib::Request&, httplib::Response& res) {
    const std::string signature = SignatureBody();
    if (signature.empty()) {
      res.status = 404;
      res.set_content("not signed", "text/plain");
      return;
    }
    res.set_content(signature, "application/octet-stream");
  });
  server.Get("/control/installer_key", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(publicPem_, "application/x-pem-file");
  });
  server.Post("/control/client_update", [this, &state](const httplib::Request& req, httplib::Response& res) {
    const std::string version = req.get_param_value("version");
    const std::string signature = req.has_param("signature") ? req.get_param_value("signature") : "good";
    InstallerSignature planned;
    // The signature and version are checked before Plan and Offer, so a request refused with 400
    // changes nothing.
    if (signature == "good") {
      planned = InstallerSignature::Good;
    } else if (signature == "none") {
      planned = InstallerSignature::None;
    } else if (signature == "wrong") {
      planned = InstallerSignature::Wrong;
    } else {
      res.status = 400;
      res.set_content("signature is good, none or wrong", "text/plain");
      return;
    }
    if (version.empty()) {
      res.status = 400;
      res.set_content("need version", "text/plain");
      return;
    }
    const int exitCode = req.has_param("exit") ? std::stoi(req.get_param_value("exit")) : 0;
    // Planned before it is offered, so a client that sees the new version finds the installer
    // already set up.
    Plan(planned, exitCode);
    Offer(state, req.local_port, version, req.get_param_value("info"));
    res.set_content("ok", "text/plain");
  });
}

}  // namespace platform_sim
