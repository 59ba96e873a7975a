/*
 * Exercises the client engine through its interface, first with no server and then against the
 * fixture's running one. Requests go to a sink the test can hold at a gate, which fixes the moment
 * at which a connection is closed under a pending call. Refused calls are checked for what they
 * leave behind as well as for their result.
 */
#include "kits/pipekit/tests/PipekitFixture.h"

#include <memory>

TEST(PipeClient, WithoutServerOrConnection)
{
    EngineHolder<INamedPipeClientEngine> client(PipekitModule::Get().NewClient());
    ASSERT_NE(client.engine, nullptr);
    EXPECT_FALSE(client->Connect(VELK_PIPE_NAME));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(client->SetMode(0, 1));
    char buffer[8] = {};
    // A value no call here would report, so the 0 after the failed Write shows that the count is
    // set on failure too.
    DWORD n = 99;
    EXPECT_FALSE(client->Write(buffer, sizeof(buffer), &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(client->Read(buffer, sizeof(buffer), &n, nullptr));
    client->Close();

    // Names that are not a plain pipe name never become a path.
    for (const char* name : {static_cast<const char*>(nullptr), "", "OstraPipe", "\\\\.\\Pipe\\", "\\\\.\\Pipe\\..",
                             "\\\\.\\Pipe\\a/b", "\\\\.\\Pipe\\..\\x", "\\\\server\\Pipe\\OstraPipe"}) {
        EXPECT_TRUE(PipeSocketPath(name).empty()) << (name ? name : "null");
        EXPECT_FALSE(client->Connect(name));
    }
    EXPECT_FALSE(PipeSocketPath("\\\\.\\PIPE\\OstraPipe").empty()) << "the prefix is case-blind, as on Windows";
}

TEST_F(PipeServerTest, ClientCallsOnAConnection)
{
    EngineHolder<INamedPipeClientEngine> client(ConnectedClient());
    // This pair is refused for its values, while the accepted pair below failed in the test above
    // for want of a connection.
    EXPECT_FALSE(client->SetMode(1, 0));
    EXPECT_TRUE(client->SetMode(0, 1));

    // Refused before anything is sent.
    DWORD n = 99;
    EXPECT_FALSE(client->Write("x", 0, &n, nullptr));
    EXPECT_FALSE(client->Write(nullptr, 4, &n, nullptr));
    int overlapped = 0;
    // A non-null last argument is refused, whatever it points to.
    EXPECT_FALSE(client->Write("x", 1, &n, &overlapped));
    EXPECT_TRUE(client->IsConnected());

    // An answer larger than the buffer is reported, not passed off as whole.
    auto request = std::make_unique<ComputeRequest>();
    // The server answers with a full response record, far more than the 1000 bytes offered below,
    // so Read fails yet counts the 1000 it delivered.
    ASSERT_TRUE(client->Write(request.get(), sizeof(ComputeRequest), &n, nullptr));
    EXPECT_EQ(n, sizeof(ComputeRequest));
    std::vector<char> small(1000);
    EXPECT_FALSE(client->Read(small.data(), small.size(), &n, nullptr));
    EXPECT_EQ(n, 1000u);

    // A reconnect replaces the connection.
    ASSERT_TRUE(client->Connect(VELK_PIPE_NAME));
    // The server's thread for the old connection notices the hang-up in its own time, hence the
    // polling.
    ASSERT_TRUE(Eventually([&] { return server->GetClientCount() == 1; }));

    // The server goes: the client notices, reads fail, and the next connect fails until it is back.
    server->Stop();
    // No polling here: Stop shuts every client connection down before it returns.
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(client->Read(small.data(), small.size(), &n, nullptr));
    EXPECT_FALSE(client->Connect(VELK_PIPE_NAME));
    ASSERT_TRUE(server->Start(0));
    EXPECT_TRUE(client->Connect(VELK_PIPE_NAME));
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(PipeServerTest, CloseWakesAReadOnAnotherThread)
{
    // With the sink held, no answer can arrive, so only Close can end the read.
    sink.inside = [&] { gate.Wait(); };
    EngineHolder<INamedPipeClientEngine> client(ConnectedClient());
    auto request = std::make_unique<ComputeRequest>();
    DWORD n = 0;
    ASSERT_TRUE(client->Write(request.get(), sizeof(ComputeRequest), &n, nullptr));
    // Starts as true so that the false checked below must come from Read.
    std::atomic<bool> readResult{true};
    std::thread reader([&] {
        std::vector<char> buffer(COMPUTE_READ_BUFFER);
        DWORD got = 0;
        readResult = client->Read(buffer.data(), buffer.size(), &got, nullptr);
    });
    // The request has reached the sink; the reader may or may not be inside Read yet, and must
    // fail either way.
    ASSERT_TRUE(gate.WaitForWaiters(1));
    client->Close();
    reader.join();
    EXPECT_FALSE(readResult.load());
    EXPECT_FALSE(client->IsConnected());
    // Opened only after the reader is done, or an answer could race with Close. It must open at
    // some point, since the server's Stop joins the thread waiting here.
    gate.Open();
}
