/*
 * Checks the loopback server through real httplib clients: that its routes and port answer, and
 * that destroying it ends a response that would otherwise go on streaming.
 */
#include "LoopbackHttpServer.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(LoopbackHttpServer, ServesItsRoutesOnLoopback) {
    LoopbackHttpServer server;
    server.Routes().Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    const std::string url = server.Url("/page");
    ASSERT_EQ(0u, url.rfind("http://127.0.0.1:", 0)) << url;

    EXPECT_EQ("http://127.0.0.1:" + std::to_string(server.Port()) + "/page", url);
    httplib::Client client("127.0.0.1", server.Port());
    auto res = client.Get("/page");
    ASSERT_TRUE(res);
    EXPECT_EQ(200, res->status);
    EXPECT_EQ("hello", res->body);
    res = client.Get("/missing");
    ASSERT_TRUE(res);
    EXPECT_EQ(404, res->status);
}

TEST(LoopbackHttpServer, StopsWhileAResponseStreamsForever) {
    auto server = std::make_unique<LoopbackHttpServer>();
    std::atomic<bool> streaming{false};
    // The handler needs the bare pointer: reset() empties the unique_ptr before the destructor
    // runs, and the handler still asks Stopping() during it.
    LoopbackHttpServer* raw = server.get();
    server->Routes().Get("/hang", [&streaming, raw](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&streaming, raw](std::size_t, httplib::DataSink& sink) {
            streaming = true;
            if (raw->Stopping() || !sink.is_writable()) {
                sink.done();
                return true;
            }
            // Returning true without writing or finishing gets the provider called again; the
            // sleep keeps that from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        });
    });
    ASSERT_TRUE(server->Start());
    const int port = server->Port();
    std::thread client([port] {
        httplib::Client c("127.0.0.1", port);
        // Longer than the 10 seconds allowed below, so a client that gives up cannot be what ends
        // the stream in time.
        c.set_read_timeout(30, 0);
        c.Get("/hang");
    });
    while (!streaming) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto before = std::chrono::steady_clock::now();
    // Runs the destructor, which returns only after the server's thread has been joined; this is
    // the time measured.
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    client.join();
}

}  // namespace
