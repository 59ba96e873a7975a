/*
 * A loopback HTTP server answers from maps in memory on its own thread, and a throwaway P-256 key
 * signs the bytes it serves. Put, Cut and Slow change the maps under a lock from the test's
 * thread, and each request takes a copy of its entry, so a change applies from the next request
 * on. The destructors stop the thread and remove the key file.
 */
#include "DownloadTestSupport.h"

#include "hall/program/GlobalUnits.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "platform/Paths.h"

#include <QApplication>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <fstream>
#include <sstream>

LocalFileServer::LocalFileServer() : m_server(std::make_unique<httplib::Server>()) {
    m_server->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string body;
        bool cut = false;
        int slowMs = 0;
        {
            // The lock covers only the lookup and the copy. Sending happens outside it, so a slow
            // transfer does not block Put or Cut.
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_files.find(req.path);
            if (it == m_files.end()) {
                res.status = 404;
                return;
            }
            body = it->second;
            // For a path never marked, operator[] inserts false (0 for the delay) and so writes to
            // the map, which is another reason to hold the lock.
            cut = m_cut[req.path];
            slowMs = m_slow[req.path];
        }
        // Slow is tested before cut, so a path marked as both is sent whole.
        if (slowMs > 0) {
            // The provider runs after this handler has returned and body is gone, so the lambda
            // shares ownership of a copy.
            auto shared = std::make_shared<std::string>(body);
            res.set_content_provider(shared->size(), "application/octet-stream",
                                     [this, shared, slowMs](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         const std::size_t half = shared->size() / 2;
                                         // The library calls again with the offset reached so far:
                                         // of 101 bytes the first call sends 50, and the second
                                         // waits and sends 51.
                                         if (offset == 0) return sink.write(shared->data(), half);
                                         // Waiting in steps of 10 ms lets the destructor's flag
                                         // end a long delay early.
                                         for (int waited = 0; waited < slowMs && !m_stopping; waited += 10) {
                                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         }
                                         return sink.write(shared->data() + offset, shared->size() - offset);
                                     });
            return;
        }
        if (cut) {
            auto shared = std::make_shared<std::string>(body);
            res.set_content_provider(shared->size(), "application/octet-stream",
                                     [shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The full length was already announced, so returning
                                         // false here drops the connection and the client sees an
                                         // incomplete body.
                                         if (offset > 0) return false;  // break off after the first half
                                         sink.write(shared->data(), shared->size() / 2);
                                         return true;
                                     });
            return;
        }
        res.set_content(body, "application/octet-stream");
    });
    // The system picks a free port, so test processes can run side by side. Binding before the
    // thread starts means that m_port is known when Url is first called.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    // The constructor then waits until the server runs, so a test can send requests at once.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalFileServer::~LocalFileServer() {
    // The flag comes first so that a waiting provider gives up. The join needs stop before it,
    // because the listening call returns only then.
    m_stopping = true;
    m_server->stop();
    m_thread.join();
}

void LocalFileServer::Put(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_files[path] = body;
}

void LocalFileServer::Cut(const std::string& path, bool cut) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_cut[path] = cut;
}

void LocalFileServer::Slow(const std::string& path, int ms) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_slow[path] = ms;
}

std::string LocalFileServer::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

TestSigningKey::TestSigningKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    m_key = key;
    // The process id and the counter keep file names apart, both between processes and between two
    // keys in one test.
    static int counter = 0;
    m_publicFile = HomeDir() + "/test_key_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + ".pem";
    std::FILE* f = std::fopen(m_publicFile.c_str(), "wb");
    if (f != nullptr) {
        PEM_write_PUBKEY(f, key);
        std::fclose(f);
    }
}

TestSigningKey::~TestSigningKey() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_key));
    std::remove(m_publicFile.c_str());
}

std::string TestSigningKey::Sign(const std::string& bytes) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::size_t size = 0;
    std::string signature;
    // The call without a buffer yields the largest possible size, and the second call sets the
    // real one. DER signatures vary in length, for example 71 of 72 bytes, so the string is
    // trimmed afterwards. On failure the result is empty.
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, static_cast<EVP_PKEY*>(m_key)) == 1 &&
        EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1) {
        signature.resize(size);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        signature.resize(size);
    }
    EVP_MD_CTX_free(ctx);
    return signature;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }
