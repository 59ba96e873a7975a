#pragma once
// Shared pieces of the download tests: a loopback file server and a test signing key, beside the
// hall's test support (application object, message boxes, posted messages, files).

#include "hall/tests/HallTestSupport.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// Serves files from memory on 127.0.0.1; a path marked cut sends half its body and breaks off.
class LocalFileServer {
public:
    LocalFileServer();
    ~LocalFileServer();
    void Put(const std::string& path, const std::string& body);
    void Cut(const std::string& path, bool cut);
    // The path sends half its body, waits `ms`, then sends the rest.
    void Slow(const std::string& path, int ms);
    std::string Url(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    std::map<std::string, bool> m_cut;
    std::map<std::string, int> m_slow;
    std::atomic<bool> m_stopping{false};
};

// A fresh EC key pair of the test; the public half written as PEM into a file.
class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    std::string Sign(const std::string& bytes) const;
    const std::string& PublicKeyFile() const { return m_publicFile; }

private:
    void* m_key = nullptr;  // EVP_PKEY
    std::string m_publicFile;
};

bool FileExists(const std::string& path);
