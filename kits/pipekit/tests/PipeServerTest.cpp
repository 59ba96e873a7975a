/*
 * Runs the server engine against real sockets, from the module's create functions through serving,
 * stopping and restarting. Well-formed traffic goes through client engines, while raw sockets send
 * what those would not. A sink that echoes the request lets each answer be matched to its
 * question, and a gate inside it holds calls open where the order of events matters. Server
 * threads finish in their own time, so client counts are polled with Eventually.
 */
#include "kits/pipekit/tests/PipekitFixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds a request of length bytes, all equal to fill. The echo sink returns globalID as the error
// code and the data as output, so a caller can recognise its own answer. The record goes on the
// heap because it is over 60 KB. The input holds only length bytes, so length must not be negative
// or exceed MAX_COMPUTE_DATA.
std::unique_ptr<ComputeRequest> ComputeWith(int globalID, char fill, int length = MAX_COMPUTE_DATA)
{
    auto request = std::make_unique<ComputeRequest>();
    std::vector<char> input(static_cast<size_t>(length), fill);
    const int capacity = MAX_COMPUTE_DATA;
    request->InitComputeRequest(globalID, 7, length, input.data(), &capacity);
    return request;
}

// A bare connection to the pipe, for messages the client engine would not send.
int RawConnect()
{
    // Returns a descriptor the caller must close, or -1 when nobody accepts the connection.
    const std::string path = PipeSocketPath(VELK_PIPE_NAME);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // The buffers must hold a whole record, since SOCK_SEQPACKET sends a message in one piece or
    // not at all.
    ConfigureRecordSocket(fd);
    // A server that neither answers nor hangs up makes recv fail after 10 seconds instead of
    // blocking the test run.
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy fits because PipeSocketPath refuses a path that would not leave room for the
    // terminator.
    std::strcpy(address.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST(PipekitContract, CreateFunctionsFollowTheVersionRule)
{
    auto& module = PipekitModule::Get();
    ASSERT_NE(module.createServer, nullptr);
    ASSERT_NE(module.createClient, nullptr);
    struct Case {
        ComponentCreateFunction create;
        const GUID* iid;
        DWORD version;
        bool made;
    };
    // A different low byte is accepted (0x010100FF), but a step in the byte above it is not
    // (0x01010100). That same number passes for IID_IUnknownEx, so each interface is held to its
    // own version. Asking one create function for the other engine's interface yields null, as
    // does a null iid.
    const Case cases[] = {
        {module.createServer, &IID_INamedPipeServerEngine, 0x01010000, true},
        {module.createServer, &IID_INamedPipeServerEngine, 0x010100FF, true},
        {module.createServer, &IID_INamedPipeServerEngine, 0x01010100, false},
        {module.createServer, &IID_INamedPipeServerEngine, 0x02020000, false},
        {module.createServer, &IID_IUnknownEx, 0x01010100, true},
        {module.createServer, &IID_INamedPipeClientEngine, 0x01010000, false},
        {module.createServer, nullptr, 0x01010000, false},
        {module.createClient, &IID_INamedPipeClientEngine, 0x01010000, true},
        {module.createClient, &IID_INamedPipeClientEngine, 0x01010100, false},
        {module.createClient, &IID_IUnknownEx, 0x01010000, true},
        {module.createClient, &IID_INamedPipeServerEngine, 0x01010000, false},
    };
    for (const Case& c : cases) {
        void* made = c.create(c.iid, c.version);
        EXPECT_EQ(made != nullptr, c.made) << (c.iid ? GuidToString(*c.iid) : "null") << " " << std::hex << c.version;
        if (made) {
            // Whatever was made belongs to the caller and ends with Release, so the pointer is
            // dead after this line.
            EXPECT_TRUE(static_cast<IUnknownEx*>(made)->Release());
        }
    }
}

TEST_F(PipeServerTest, WholeRecordsBothWays)
{
    EngineHolder<INamedPipeClientEngine> client(ConnectedClient());
    ASSERT_TRUE(Eventually([&] { return server->GetClientCount() == 1; }));

    // A negative id shows that the sign survives the trip, and full-length data leaves no part of
    // the array untested.
    auto request = ComputeWith(-5, '\x5A');
    auto response = std::make_unique<ComputeResponse>();
    ASSERT_EQ(ExchangeComputeRecords(client.engine, *request, *response), COMPUTE_EXCHANGE_OK);
    EXPECT_EQ(sink.lastRequestSize.load(), 61464);
    EXPECT_EQ(response->iErrorCode, -5);
    EXPECT_EQ(response->iOutLength, MAX_COMPUTE_DATA);
    EXPECT_EQ(std::memcmp(response->OutArray, request->InArray, MAX_COMPUTE_DATA), 0);

    // The same connection carries the next exchange.
    request = ComputeWith(9, '\x01', 4);
    // The short exchange reuses the response that held a full one, so a length of 4 shows that
    // nothing of the earlier answer lingers.
    ASSERT_EQ(ExchangeComputeRecords(client.engine, *request, *response), COMPUTE_EXCHANGE_OK);
    EXPECT_EQ(response->iErrorCode, 9);
    EXPECT_EQ(response->iOutLength, 4);
    EXPECT_TRUE(client->IsConnected());

    client->Close();
    // The hang-up reaches the server as a receive of 0 bytes; its thread then ends and lowers the
    // count, some time after Close returned.
    EXPECT_TRUE(Eventually([&] { return server->GetClientCount() == 0; }));
}

TEST_F(PipeServerTest, SixteenClientsAtOnceGetTheirOwnAnswers)
{
    constexpr int kClients = 16;
    constexpr int kRounds = 4;
    // Calls overlap: every call waits a little inside the sink.
    sink.inside = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };

    std::vector<std::unique_ptr<EngineHolder<INamedPipeClientEngine>>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(std::make_unique<EngineHolder<INamedPipeClientEngine>>(ConnectedClient()));
    // Connecting can succeed while a client still waits in the backlog; the count proves that all
    // 16 have a thread.
    ASSERT_TRUE(Eventually([&] { return server->GetClientCount() == kClients; }));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < kRounds; ++round) {
                // Id, fill and length all differ by client: client 3 in round 2 sends id 3002 with
                // 67 bytes of 'D'. An answer delivered to the wrong connection would fail on each
                // of them.
                const int id = 1000 * i + round;
                auto request = ComputeWith(id, static_cast<char>('A' + i), 64 + i);
                auto response = std::make_unique<ComputeResponse>();
                if (ExchangeComputeRecords(clients[i]->engine, *request, *response) != COMPUTE_EXCHANGE_OK ||
                    response->iErrorCode != id || response->iOutLength != 64 + i ||
                    response->OutArray[0] != static_cast<char>('A' + i))
                    ++wrong;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // 16 clients times 4 rounds makes 64 calls, so no request was dropped or handled twice.
    EXPECT_EQ(sink.calls.load(), kClients * kRounds);
}

// Messages that are not a request record end that connection; nobody waits for an answer
// that never comes, and the server goes on serving others.
TEST_F(PipeServerTest, BadMessagesEndTheirConnectionOnly)
{
    // reachesSink tells whether the server hands the message on; answerNothing makes the sink
    // leave a good record unanswered.
    struct Case {
        const char* name;
        size_t size;
        bool reachesSink;
        bool answerNothing;
    };
    // The server itself turns away only empty messages and those above its 65536-byte buffer, such
    // as the 70000 here. Sizes one off a record (61463 and 61465) pass that test, and it is the
    // sink that leaves them unanswered.
    const Case cases[] = {
        {"one byte short", sizeof(ComputeRequest) - 1, true, false},
        {"one byte long", sizeof(ComputeRequest) + 1, true, false},
        {"empty", 0, false, false},
        {"larger than any record", 70000, false, false},
        {"sink answers nothing", sizeof(ComputeRequest), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.answerNothing = c.answerNothing;
        // The sink's counter runs on through all cases and through the good exchange at the end of
        // each, so only the difference counts.
        const int callsBefore = sink.calls.load();
        const int fd = RawConnect();
        ASSERT_GE(fd, 0);
        std::vector<char> message(c.size, '\x00');
        // The longer messages start with a genuine record, leaving the size as the only thing
        // wrong with them.
        if (c.size >= sizeof(ComputeRequest)) {
            ComputeRequest plain;
            std::memcpy(message.data(), &plain, sizeof(plain));
        }
        // On SOCK_SEQPACKET a send of 0 bytes still delivers a message, which the server receives
        // as 0, just like a hang-up.
        ASSERT_EQ(send(fd, message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.size));
        char answer[16];
        // 0 means the server closed the connection; a server that stayed silent would give -1 once
        // the timeout ran out.
        EXPECT_EQ(recv(fd, answer, sizeof(answer), 0), 0) << "expected the server to hang up";
        close(fd);
        // No polling needed: the server calls the sink before it hangs up, and the hang-up has
        // just been seen.
        EXPECT_EQ(sink.calls.load() - callsBefore, c.reachesSink ? 1 : 0);
        if (c.reachesSink) {
            EXPECT_EQ(sink.lastRequestSize.load(), static_cast<int>(c.size));
        }
        // Must be reset before the next client, which checks that the server still gives proper
        // answers.
        sink.answerNothing = false;

        EngineHolder<INamedPipeClientEngine> client(ConnectedClient());
        auto request = ComputeWith(5, 'x', 8);
        auto response = std::make_unique<ComputeResponse>();
        EXPECT_EQ(ExchangeComputeRecords(client.engine, *request, *response), COMPUTE_EXCHANGE_OK);
    }
    EXPECT_TRUE(Eventually([&] { return server->GetClientCount() == 0; }));
}

TEST_F(PipeServerTest, ConstructedRecordGetsTheSinksAnswer)
{
    EngineHolder<INamedPipeClientEngine> client(ConnectedClient());
    auto request = std::make_unique<ComputeRequest>();  // REQUEST_NONE
    auto response = std::make_unique<ComputeResponse>();
    // A record with no request set is still a whole record, so it is answered with a full response
    // and the connection stays usable.
    ASSERT_EQ(ExchangeComputeRecords(client.engine, *request, *response), COMPUTE_EXCHANGE_OK);
    EXPECT_EQ(response->iErrorCode, 0);
    EXPECT_EQ(response->iOutLength, 0);
}

TEST_F(PipeServerTest, ClientThatVanishesLeavesNothingBehind)
{
    // These leave without sending anything, some perhaps before the server has accepted them.
    for (int i = 0; i < 8; ++i) {
        const int fd = RawConnect();
        ASSERT_GE(fd, 0);
        close(fd);
    }
    {
        // One that leaves while its call is still inside the sink.
        sink.inside = [&] { gate.Wait(); };
        const int fd = RawConnect();
        ComputeRequest plain;
        ASSERT_EQ(send(fd, &plain, sizeof(plain), MSG_NOSIGNAL), static_cast<ssize_t>(sizeof(plain)));
        // Closing earlier could end the connection before the call began, and the case would not
        // be tested.
        ASSERT_TRUE(gate.WaitForWaiters(1));
        close(fd);
        gate.Open();
        // The answer now has no receiver. The server sends with MSG_NOSIGNAL, so it gets an error
        // that ends this client's thread rather than a SIGPIPE that would end the process.
        EXPECT_TRUE(Eventually([&] { return server->GetClientCount() == 0; }));
        // Replaced only after the count fell to 0, when no server thread can still be running the
        // old function.
        sink.inside = nullptr;
    }
    EXPECT_TRUE(Eventually([&] { return server->GetClientCount() == 0; }));
    server->Stop();
}

// Descriptors the process holds now.
int OpenDescriptors()
{
    // Each call also counts the descriptor opendir itself uses, so it cancels out when two results
    // are compared.
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(folder))
            count += entry->d_name[0] != '.';
        closedir(folder);
    }
    return count;
}

TEST_F(PipeServerTest, AFinishedClientsConnectionClosesAtOnce)
{
    // Taken with the server already running, so its listening and stop descriptors are part of the
    // baseline.
    const int before = OpenDescriptors();
    auto request = ComputeWith(3, 'x', 16);
    auto response = std::make_unique<ComputeResponse>();
    std::vector<int> clients;
    // Both ends live in this process: 50 connections add 100 descriptors once all are accepted.
    for (int i = 0; i < 50; ++i) {
        clients.push_back(RawConnect());
        ASSERT_GE(clients.back(), 0);
    }
    // A completed exchange proves that each connection has its server thread; without it a count
    // of 0 could mean clients not yet accepted.
    for (int fd : clients) {
        ASSERT_EQ(send(fd, request.get(), sizeof(*request), MSG_NOSIGNAL), static_cast<ssize_t>(sizeof(*request)));
        ASSERT_EQ(recv(fd, response.get(), sizeof(*response), 0), static_cast<ssize_t>(sizeof(*response)));
    }
    for (int fd : clients)
        close(fd);
    // No further connection comes: the server's ends must be gone all the same.
    EXPECT_TRUE(Eventually([&] { return server->GetClientCount() == 0 && OpenDescriptors() <= before; }))
        << OpenDescriptors() - before << " descriptors left open";
}

TEST_F(PipeServerTest, StopWaitsForACallInProgressAndStartServesAgain)
{
    sink.inside = [&] { gate.Wait(); };
    EngineHolder<INamedPipeClientEngine> busy(ConnectedClient());
    EngineHolder<INamedPipeClientEngine> idle(ConnectedClient());
    // Both must be registered before Stop, which shuts down only the connections in its list.
    ASSERT_TRUE(Eventually([&] { return server->GetClientCount() == 2; }));

    std::atomic<int> result{-1};
    std::thread caller([&] {
        auto request = ComputeWith(1, 'a', 4);
        auto response = std::make_unique<ComputeResponse>();
        result = ExchangeComputeRecords(busy.engine, *request, *response);
    });
    // The call is now inside the sink, so the Stop below is certain to find it in progress.
    ASSERT_TRUE(gate.WaitForWaiters(1));

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        server->Stop();
        stopped = true;
    });
    // Both clients see the hang-up at once, while the call is still running.
    EXPECT_TRUE(Eventually([&] { return !idle->IsConnected(); }));
    // Stop is joining the busy client's thread, which can't leave the sink before the gate opens.
    EXPECT_FALSE(stopped.load());
    // Must come before the joins, or stopper would wait for the sink and this thread for stopper.
    gate.Open();
    stopper.join();
    caller.join();
    // The request went out whole but the connection was shut down before an answer, so the failure
    // is one of reading, not of writing.
    EXPECT_EQ(result.load(), COMPUTE_EXCHANGE_READ_FAILED);
    EXPECT_EQ(server->GetClientCount(), 0);
    EXPECT_FALSE(busy->Connect(VELK_PIPE_NAME));

    // No call reaches the sink after Stop; Start brings the pipe back.
    const int calls = sink.calls.load();
    // Changed while the server is stopped and has no threads that could be calling it.
    sink.inside = nullptr;
    ASSERT_TRUE(server->Start(0));
    EngineHolder<INamedPipeClientEngine> again(ConnectedClient());
    auto request = ComputeWith(3, 'b', 4);
    auto response = std::make_unique<ComputeResponse>();
    EXPECT_EQ(ExchangeComputeRecords(again.engine, *request, *response), COMPUTE_EXCHANGE_OK);
    EXPECT_EQ(response->iErrorCode, 3);
    EXPECT_EQ(sink.calls.load(), calls + 1);
}

TEST(PipeServerStart, Conditions)
{
    auto& module = PipekitModule::Get();
    ASSERT_NE(module.createServer, nullptr);
    // Declared before the servers so that it is destroyed after them: a server keeps the bare
    // pointer and may call it until stopped.
    EchoSink sink;
    EngineHolder<INamedPipeServerEngine> first(module.NewServer());
    EXPECT_FALSE(first->Start(0)) << "no sink";
    EXPECT_FALSE(first->SetSink(nullptr));
    ASSERT_TRUE(first->SetSink(&sink));
    // The argument is reserved, and anything but 0 is refused even with a sink set.
    EXPECT_FALSE(first->Start(1));
    ASSERT_TRUE(first->Start(0));
    EXPECT_TRUE(first->Start(0)) << "already serving";
    EXPECT_FALSE(first->SetSink(&sink)) << "sink changed while serving";

    // A live server holds the pipe; its name stays.
    EngineHolder<INamedPipeServerEngine> second(module.NewServer());
    ASSERT_TRUE(second->SetSink(&sink));
    // Before claiming the path the second server tries to connect to it; the first one answers, so
    // the socket is left in place.
    EXPECT_FALSE(second->Start(0));
    // The first server must still be reachable after that probe and the failed start.
    EngineHolder<INamedPipeClientEngine> client(ConnectedClient());
    client->Close();
    first->Stop();
    // A second Stop finds nothing running and returns at once.
    first->Stop();

    const std::string path = PipeSocketPath(VELK_PIPE_NAME);
    ASSERT_FALSE(path.empty());
    struct stat st{};
    EXPECT_NE(lstat(path.c_str(), &st), 0) << "Stop removes the socket";

    // A dead server's socket is taken over.
    {
        // Binding creates the socket file and closing the descriptor doesn't remove it, which is
        // just what a server that died leaves behind.
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
    }
    EXPECT_TRUE(second->Start(0));
    second->Stop();

    // Anything else at that name is not ours to remove.
    const int file = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(file, 0);
    close(file);
    // A regular file fails the socket test before any attempt to connect or remove it.
    EXPECT_FALSE(second->Start(0));
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The test removes its own file, otherwise the last Start would be refused as well.
    unlink(path.c_str());

    // Released while serving: the server stops first.
    ASSERT_TRUE(second->Start(0));
    // Release deletes the engine, and its destructor runs Stop, which removes the socket. The
    // holder's pointer is cleared next so that it doesn't release a deleted object.
    second.engine->Release();
    second.engine = nullptr;
    EXPECT_NE(lstat(path.c_str(), &st), 0);
}
