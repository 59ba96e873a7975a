// One calculation exchange (a 61,464-byte request, a 61,960-byte answer) through Pipekit's
// engines, against the same two messages over a bare socket pair with a thread answering. The
// Pipekit case reports its time per exchange as a multiple of the bare one ("x_bare").

#include "common/ComputeRecords.h"
#include "common/interfaces/NamedPipeEngine.h"
#include "kits/pipekit/PipeSocket.h"
#include "platform/Module.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Stays 0 until the bare case has timed at least one exchange, and ThroughPipekit then leaves its
// ratio out. The framework may call a case again with a larger iteration count, so the last bare
// call's figure is the one kept.
double g_bareSeconds = 0;  // per exchange, from the bare run

// The same sink answers in both cases, so its checking and copying weigh equally on either side of
// the ratio. It holds no state and lives on the caller's stack, which is why Release frees
// nothing.
class AnswerSink final : public IDataProcessSink {
public:
    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    int ProcessData(const void* request, int requestSize, void* response, int* responseSize) override
    {
        // A refused request leaves *responseSize untouched. In the bare case the size is then
        // still 0, an empty message goes back, and the client reports a short answer.
        if (!request || requestSize != static_cast<int>(sizeof(ComputeRequest)))
            return 1;
        *responseSize = sizeof(ComputeResponse);
        auto* out = static_cast<ComputeResponse*>(response);
        std::memcpy(out->OutArray, static_cast<const ComputeRequest*>(request)->InArray, MAX_COMPUTE_DATA);
        out->iOutLength = MAX_COMPUTE_DATA;
        return 0;
    }
};

std::unique_ptr<ComputeRequest> FullRequest()
{
    // On the heap because the record is over 60 KB. The input is filled to its maximum, so an
    // exchange carries the full payload.
    auto request = std::make_unique<ComputeRequest>();
    std::vector<char> input(MAX_COMPUTE_DATA, '\x5A');
    const int capacity = MAX_COMPUTE_DATA;
    request->InitComputeRequest(1, 2, MAX_COMPUTE_DATA, input.data(), &capacity);
    return request;
}

void BareSocketPair(benchmark::State& state)
{
    int fds[2];
    // SOCK_SEQPACKET keeps message boundaries: one send arrives as one recv, so neither side needs
    // a loop to gather a partial record.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    ConfigureRecordSocket(fds[0]);
    ConfigureRecordSocket(fds[1]);
    std::thread answerer([fd = fds[1]] {
        std::vector<char> request(64 * 1024);
        std::vector<char> response(sizeof(ComputeResponse));
        AnswerSink sink;
        for (;;) {
            const ssize_t n = recv(fd, request.data(), request.size(), 0);
            // 0 is what recv gives once the pair is shut down, and that is how this thread
            // normally ends.
            if (n <= 0)
                return;
            int size = 0;
            // The answer is cleared on every round, so this cost is part of the bare time.
            std::fill(response.begin(), response.end(), '\0');
            sink.ProcessData(request.data(), static_cast<int>(n), response.data(), &size);
            if (send(fd, response.data(), static_cast<size_t>(size), MSG_NOSIGNAL) != size)
                return;
        }
    });
    auto request = FullRequest();
    std::vector<char> buffer(COMPUTE_READ_BUFFER);
    auto response = std::make_unique<ComputeResponse>();
    // A clock of its own, beside the framework's, because the time per exchange must outlive this
    // case for ThroughPipekit to divide by.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        send(fds[0], request.get(), sizeof(ComputeRequest), MSG_NOSIGNAL);
        const ssize_t n = recv(fds[0], buffer.data(), buffer.size(), 0);
        // Covers a failed recv (-1) and a closed peer (0) as well as a record of the wrong size.
        if (n != static_cast<ssize_t>(sizeof(ComputeResponse))) {
            state.SkipWithError("short answer");
            break;
        }
        std::memcpy(static_cast<void*>(response.get()), buffer.data(), sizeof(ComputeResponse));
        benchmark::DoNotOptimize(response->iOutLength);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        g_bareSeconds = seconds / static_cast<double>(state.iterations());
    // The answering thread sits in recv, so the shutdown must come before the join or the join
    // would wait forever. The descriptors are closed after the join, so the thread cannot touch a
    // closed or reused number.
    shutdown(fds[0], SHUT_RDWR);
    answerer.join();
    close(fds[0]);
    close(fds[1]);
    // 61,464 + 61,960 = 123,424 bytes per exchange, both directions together.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof(ComputeRequest) + sizeof(ComputeResponse)));
}

void ThroughPipekit(benchmark::State& state)
{
    ModuleHandle module = LoadModule(PIPEKIT_PATH);
    auto createServer = module ? reinterpret_cast<ComponentCreateFunction>(FindExport(module, "CreateNamedPipeServer")) : nullptr;
    auto createClient = module ? reinterpret_cast<ComponentCreateFunction>(FindExport(module, "CreateNamedPipeClient")) : nullptr;
    if (!createServer || !createClient) {
        state.SkipWithError("Pipekit.so not loaded");
        return;
    }
    AnswerSink sink;
    auto* server = static_cast<INamedPipeServerEngine*>(createServer(&IID_INamedPipeServerEngine, VER_INamedPipeServerEngine));
    auto* client = static_cast<INamedPipeClientEngine*>(createClient(&IID_INamedPipeClientEngine, VER_INamedPipeClientEngine));
    // The order matters: the sink is in place before the server starts, and the server runs before
    // the client connects. The chain stops at the first step that fails.
    if (!server->SetSink(&sink) || !server->Start(0) || !client->Connect(VELK_PIPE_NAME) || !client->SetMode(0, 1)) {
        state.SkipWithError("pipe not served");
    } else {
        auto request = FullRequest();
        auto response = std::make_unique<ComputeResponse>();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            if (ExchangeComputeRecords(client, *request, *response) != COMPUTE_EXCHANGE_OK) {
                state.SkipWithError("exchange failed");
                break;
            }
            benchmark::DoNotOptimize(response->iOutLength);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // With 20 us bare and 50 us here the counter reads 2.5. When a filter runs this case alone
        // there is no bare time, and the counter is left out.
        if (state.iterations() > 0 && g_bareSeconds > 0)
            state.counters["x_bare"] = seconds / static_cast<double>(state.iterations()) / g_bareSeconds;
        state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof(ComputeRequest) + sizeof(ComputeResponse)));
    }
    // Both engines go before the module is freed, since their code lives in it. The sink outlives
    // them, being destroyed when the function returns.
    client->Release();
    server->Release();
    FreeModule(module);
}

}  // namespace

// The bare case runs first: the Pipekit case divides by its time.
BENCHMARK(BareSocketPair)->UseRealTime();
// Wall time, because the calling thread spends part of an exchange waiting for the answer, which
// its own CPU time would not show.
BENCHMARK(ThroughPipekit)->UseRealTime();

BENCHMARK_MAIN();
