// The calculation road, timed. One run of 61,440 bytes each way, in one run of this program:
//   StandIn_Run          one `run` request posted straight to the platform stand-in; less the
//                        same post to the responder (Direct_Run), the stand-in's own time
// Then against a bench responder that answers from memory (answers captured from the stand-in)
// and so costs next to nothing, which leaves the client side's own cost in view:
//   Direct_Run           the `run` request posted by a plain HTTP client (a new connection each)
//   Gateway_Run          SessionGateway's ProcessData in this process (no bridge, no pipe)
//   Road_Compute         ICComm::Compute through bridge, pipe, hall host and SessionGateway
//   Road_DirectCompute   ICComm::DirectCompute (prepareRun, run, finishRun) through the road
//   Direct_ThreeCalls    the same three requests posted by the plain client
//   Pipe_Exchange/0      one bare record exchange through Pipekit, with a sink that answers at once
//   Pipe_Exchange/400    the same with a sink that takes 400 us, about a gateway call: what waking
//                        a client that slept that long adds
//   Floor                base64 of 61,440 bytes both ways plus one loopback TCP round trip of
//                        61,440 bytes each way on an open connection
//   ManyApps             16 design applications (processes) doing 100 computes each through the
//                        one hall at the same time: throughput and the longest single wait
// At the end the goals are printed as ratios of this run's medians.
//
// --one-cpu keeps this program and every process it starts on the processor it starts on. Each
// call hands over between threads four times on the road and twice on the direct path; across
// processors each hand-over waits for a sleeping processor to wake, which on a virtual machine
// can take longer than the work itself and swings from run to run. On one processor the figures
// show the programs' own cost.
//
// It runs in a sandbox of its own (HOME, XDG_RUNTIME_DIR, machine hive under a temporary
// folder) and finds the programs and modules beside itself unless VELK_BIN_DIR says otherwise.

#include "bench/road/BenchResponder.h"
#include "bench/support/BenchSandbox.h"
#include "common/ComputeRecords.h"
#include "common/MD5Checksum.h"
#include "common/TempldateHelper.h"
#include "common/interfaces/DataProcessEngine.h"
#include "common/interfaces/NamedPipeEngine.h"
#include "platform/Module.h"
#include "platform/com/ComClient.h"
#include "tests/e2e/calculation_road/RoadProcesses.h"
#include "velk_comm/ICComm.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kApps = 16;
constexpr int kAppComputes = 100;

RoadProcesses* g_road = nullptr;
ICComm* g_comm = nullptr;
BenchResponder g_responder;
bool g_onResponder = false;
bool g_hallUp = false;
BenchSandbox g_own;
std::string g_sandbox;
// The bodies SessionGateway sent, replayed by the direct cases, and the stand-in's answers.
std::string g_loginBody, g_prepareBody, g_runBody, g_finishBody;
std::map<std::string, std::string> g_answers;

std::vector<char> g_input(MAX_COMPUTE_DATA);
std::vector<char> g_output(MAX_COMPUTE_DATA);

bool MakeSandbox() {
    if (!g_own.Make("velk-road-bench")) return false;
    g_sandbox = g_own.Root();
    mkdir((g_sandbox + "/work").c_str(), 0700);
    if (!getenv("VELK_BIN_DIR")) setenv("VELK_BIN_DIR", GetProgramFolder().c_str(), 1);
    return true;
}

bool IsOperation(const std::string& body, const std::string& operation) {
    return std::regex_search(body, std::regex("<(?:[A-Za-z0-9_]+:)?" + operation + "[ >]"));
}

std::string ResponderUrl() {
    return "http://127.0.0.1:" + std::to_string(g_responder.Port()) + "/ClientServer/ClientServerService";
}

// Posts a body on a new connection, as the gateway does; the answer's body or empty.
std::string PostTo(int port, const std::string& body) {
    httplib::Client client("127.0.0.1", port);
    auto res = client.Post("/ClientServer/ClientServerService", {{"SOAPAction", "\"\""}}, body,
                           "text/xml; charset=utf-8");
    return res && res->status == 200 ? res->body : std::string();
}

bool Post(int port, const std::string& body) {
    return PostTo(port, body).find("success") != std::string::npos;
}

bool CreateBridge() {
    if (g_comm) return true;
    CLSID clsid = GUID_NULL;
    return CLSIDFromProgID(VELKCOMM_PROGID_INDEPENDENT, &clsid) == S_OK &&
           CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ICComm, reinterpret_cast<void**>(&g_comm)) ==
               S_OK;
}

// Runs one DirectCompute through the stand-in and keeps the bodies it caused there, with the
// host's login before them.
bool CaptureBodies(int globalId) {
    int code = -1, length = MAX_COMPUTE_DATA;
    char text[512];
    if (g_comm->DirectCompute(globalId, 1, g_input.data(), MAX_COMPUTE_DATA, g_output.data(), &length, &code, text) !=
        S_OK)
        return false;
    for (const std::string& body : g_road->LoggedBodies()) {
        if (IsOperation(body, "login")) g_loginBody = body;
        else if (IsOperation(body, "prepareRun")) g_prepareBody = body;
        else if (IsOperation(body, "finishRun")) g_finishBody = body;
        else if (IsOperation(body, "run")) g_runBody = body;
    }
    if (g_loginBody.empty() || g_prepareBody.empty() || g_runBody.empty() || g_finishBody.empty()) return false;
    // The answers, replayed while the host's session still holds; the login last, as it takes
    // that session over.
    g_answers["prepareRun"] = PostTo(g_road->Port(), g_prepareBody);
    g_answers["run"] = PostTo(g_road->Port(), g_runBody);
    g_answers["finishRun"] = PostTo(g_road->Port(), g_finishBody);
    for (const auto& [operation, answer] : g_answers) {
        if (answer.find("success") == std::string::npos) return false;
    }
    return true;
}

bool Setup(std::string* error) {
    for (size_t i = 0; i < g_input.size(); ++i) g_input[i] = static_cast<char>(i * 31);
    g_road = new RoadProcesses(g_sandbox + "/work");
    if (!g_road->StartStandIn(error) || !g_road->StartHall(error)) return false;
    g_hallUp = true;
    if (RegisterServerModule(RoadBinFolder() + "VelkComm.so") != S_OK) {
        *error = "the bridge did not register";
        return false;
    }
    if (!CreateBridge()) {
        *error = "the bridge could not be created";
        return false;
    }
    if (!CaptureBodies(4242)) {
        *error = "a first DirectCompute through the stand-in did not go through";
        return false;
    }
    return true;
}

// The framework calls a case more than once; each call works in a context of its own.
bool Apply(int globalId) {
    int code = -1;
    char text[512];
    return g_comm->ApplyResource(globalId, 1, &code, text) == S_OK && code == 0;
}

void ReleaseContext(int globalId) {
    int code = -1;
    char text[512];
    g_comm->ReleaseResource(globalId, &code, text);
}

bool EnsureHall(benchmark::State& state) {
    if (g_hallUp) return true;
    std::string error;
    if (!g_road->StartHall(&error, g_onResponder ? ResponderUrl() : std::string())) {
        state.SkipWithError(error.c_str());
        return false;
    }
    g_hallUp = true;
    return true;
}

void StopHall() {
    g_road->StopHall();
    g_hallUp = false;
}

// Moves the road from the stand-in to the responder once: the login answer is captured last,
// then the hall host logs on again, to the responder.
bool OnResponder(benchmark::State& state) {
    if (g_onResponder) return EnsureHall(state);
    g_answers["login"] = PostTo(g_road->Port(), g_loginBody);
    if (g_answers["login"].find("success") == std::string::npos) {
        state.SkipWithError("no login answer from the stand-in");
        return false;
    }
    for (const auto& [operation, answer] : g_answers) g_responder.SetAnswer(operation, answer);
    if (!g_responder.Start()) {
        state.SkipWithError("the responder did not start");
        return false;
    }
    g_onResponder = true;
    StopHall();
    return EnsureHall(state);
}

void StandIn_Run(benchmark::State& state) {
    if (g_onResponder) {
        state.SkipWithError("runs before the responder cases");
        return;
    }
    if (!Apply(4242)) {  // the captured run names context 4242
        state.SkipWithError("ApplyResource failed");
        return;
    }
    for (auto _ : state) {
        if (!Post(g_road->Port(), g_runBody)) {
            state.SkipWithError("the direct run failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
    ReleaseContext(4242);
}

void Direct_Run(benchmark::State& state) {
    if (!OnResponder(state)) return;
    for (auto _ : state) {
        if (!Post(g_responder.Port(), g_runBody)) {
            state.SkipWithError("the direct run failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
}

// SessionGateway's own share: its ProcessData called in this process, no bridge and no pipe.
void Gateway_Run(benchmark::State& state) {
    if (!OnResponder(state)) return;
    const std::string config =
        std::string(getenv("HOME")) + "/" + GetProgramPath().substr(GetProgramPath().rfind('/') + 1);
    std::filesystem::create_directories(config);
    std::ofstream(config + "/AppConfig.ini", std::ios::trunc) << "[ClientService]\r\nroad=" << ResponderUrl() << "\r\n";
    CTempldateHelper<IUnknownEx> session("CreateDataProcessEngine", "SessionGateway.so", IID_IUnknownEx,
                                         VER_IUnknownEx);
    session.SetModulePath(RoadBinFolder().c_str());
    if (!session.CreateInstance()) {
        state.SkipWithError("no SessionGateway");
        return;
    }
    auto* logon = static_cast<ILogonServiceRequest*>(
        session->QueryInterface(IID_ILogonServiceRequest, VER_ILogonServiceRequest));
    auto* sink = static_cast<IDataProcessSink*>(session->QueryInterface(IID_IDataProcessSink, VER_IDataProcessSink));
    CMD5Checksum md5;
    md5.Update(RoadProcesses::kPassword, std::strlen(RoadProcesses::kPassword));
    if (!logon || !sink || logon->Logon(RoadProcesses::kAccount, md5.Final().c_str()) != 0) {
        state.SkipWithError("no logon");
        return;
    }
    auto request = std::make_unique<ComputeRequest>();
    auto response = std::make_unique<ComputeResponse>();
    int size = 0;
    const int capacity = MAX_COMPUTE_DATA;
    request->InitComputeRequest(4242, 1, MAX_COMPUTE_DATA, g_input.data(), &capacity);
    for (auto _ : state) {
        if (sink->ProcessData(request.get(), sizeof(ComputeRequest), response.get(), &size) != 0 ||
            response->iOutLength != MAX_COMPUTE_DATA) {
            state.SkipWithError("ProcessData failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
    logon->Logout();
}

void Road_Compute(benchmark::State& state) {
    if (!OnResponder(state)) return;
    for (auto _ : state) {
        int code = -1, length = MAX_COMPUTE_DATA;
        char text[512];
        if (g_comm->Compute(4242, 1, g_input.data(), MAX_COMPUTE_DATA, g_output.data(), &length, &code, text) != S_OK ||
            code != 0 || length != MAX_COMPUTE_DATA) {
            state.SkipWithError("Compute failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
}

void Road_DirectCompute(benchmark::State& state) {
    if (!OnResponder(state)) return;
    for (auto _ : state) {
        int code = -1, length = MAX_COMPUTE_DATA;
        char text[512];
        if (g_comm->DirectCompute(4242, 1, g_input.data(), MAX_COMPUTE_DATA, g_output.data(), &length, &code, text) !=
                S_OK ||
            length != MAX_COMPUTE_DATA) {
            state.SkipWithError("DirectCompute failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
}

void Direct_ThreeCalls(benchmark::State& state) {
    if (!OnResponder(state)) return;
    const int port = g_responder.Port();
    for (auto _ : state) {
        if (!Post(port, g_prepareBody) || !Post(port, g_runBody) || !Post(port, g_finishBody)) {
            state.SkipWithError("a direct call failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
}

class AnswerSink final : public IDataProcessSink {
public:
    explicit AnswerSink(int answerMicroseconds = 0) : m_answerMicroseconds(answerMicroseconds) {}
    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    int ProcessData(const void*, int requestSize, void* response, int* responseSize) override {
        if (requestSize != static_cast<int>(sizeof(ComputeRequest))) return 1;
        // Waits without sleeping, so that no timer slack hides in the figure; the client still
        // sleeps that long, as it does during a gateway call.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(m_answerMicroseconds);
        while (std::chrono::steady_clock::now() < until) {
        }
        *responseSize = sizeof(ComputeResponse);
        static_cast<ComputeResponse*>(response)->iOutLength = MAX_COMPUTE_DATA;
        return 0;
    }

private:
    int m_answerMicroseconds;
};

// range(0): how long the sink takes to answer, in microseconds (0: at once).
void Pipe_Exchange(benchmark::State& state) {
    StopHall();  // the hall host holds the pipe name; this case serves it itself
    AnswerSink sink(static_cast<int>(state.range(0)));
    CTempldateHelper<INamedPipeServerEngine> server("CreateNamedPipeServer", "Pipekit.so", IID_INamedPipeServerEngine,
                                                    VER_INamedPipeServerEngine);
    CTempldateHelper<INamedPipeClientEngine> client("CreateNamedPipeClient", "Pipekit.so", IID_INamedPipeClientEngine,
                                                    VER_INamedPipeClientEngine);
    server.SetModulePath(RoadBinFolder().c_str());
    client.SetModulePath(RoadBinFolder().c_str());
    if (!server.CreateInstance() || !client.CreateInstance() || !server->SetSink(&sink) || !server->Start(0) ||
        !client->Connect(VELK_PIPE_NAME) || !client->SetMode(0, 1)) {
        state.SkipWithError("no pipe");
        return;
    }
    auto request = std::make_unique<ComputeRequest>();
    const int capacity = MAX_COMPUTE_DATA;
    request->InitComputeRequest(1, 1, MAX_COMPUTE_DATA, g_input.data(), &capacity);
    auto response = std::make_unique<ComputeResponse>();
    for (auto _ : state) {
        if (ExchangeComputeRecords(client.m_pInterface, *request, *response) != COMPUTE_EXCHANGE_OK) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * (sizeof(ComputeRequest) + sizeof(ComputeResponse)));
    client.CloseInstance();
    server->Stop();
}

// Reads or writes exactly size bytes; false when the peer went away.
bool Transfer(int fd, char* data, size_t size, bool sending) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = sending ? send(fd, data + done, size - done, MSG_NOSIGNAL) : recv(fd, data + done, size - done, 0);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// What no client can go below: the base64 work of the request and the answer, and moving the
// bytes to a peer on loopback and back.
void Floor(benchmark::State& state) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        state.SkipWithError("no loopback socket");
        return;
    }
    std::thread echo([listener] {
        const int fd = accept(listener, nullptr, nullptr);
        std::vector<char> bytes(MAX_COMPUTE_DATA);
        while (fd >= 0 && Transfer(fd, bytes.data(), bytes.size(), false) && Transfer(fd, bytes.data(), bytes.size(), true)) {
        }
        if (fd >= 0) close(fd);
    });
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("no loopback connection");
    } else {
        std::vector<unsigned char> text(MAX_COMPUTE_DATA / 3 * 4 + 1);
        std::vector<unsigned char> decoded(MAX_COMPUTE_DATA + 3);
        std::vector<char> bytes(g_input);
        for (auto _ : state) {
            const int encoded = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(g_input.data()),
                                                MAX_COMPUTE_DATA);
            benchmark::DoNotOptimize(EVP_DecodeBlock(decoded.data(), text.data(), encoded));
            if (!Transfer(fd, bytes.data(), bytes.size(), true) || !Transfer(fd, bytes.data(), bytes.size(), false)) {
                state.SkipWithError("loopback round trip failed");
                break;
            }
        }
    }
    close(fd);
    echo.join();
    close(listener);
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
}

struct AppRun {
    long long first = 0, last = 0, longest = 0;
    int computes = 0;
    bool ok = false;
};

// kApps design applications at once, each its own process with its own context.
void ManyApps(benchmark::State& state) {
    if (!OnResponder(state)) return;
    std::vector<AppRun> runs(kApps);
    for (auto _ : state) {
        const std::string work = g_sandbox + "/work";
        const std::string go = work + "/apps.go";
        unlink(go.c_str());
        std::vector<std::thread> threads;
        for (int i = 0; i < kApps; ++i) {
            threads.emplace_back([i, &runs, work, go] {
                const std::string ready = work + "/app" + std::to_string(i) + ".ready";
                unlink(ready.c_str());
                ProgramRun run = RunProgram({RoadBinFolder() + "road_app", "--id", std::to_string(7000 + i),
                                             "--computes", std::to_string(kAppComputes), "--ready", ready, "--go", go},
                                            work, 120000);
                AppRun& out = runs[i];
                out.ok = run.exitCode == 0 &&
                         std::sscanf(run.output.c_str(), "computes=%d failures=%*d first_ns=%lld last_ns=%lld longest_ns=%lld",
                                     &out.computes, &out.first, &out.last, &out.longest) == 4;
                if (!out.ok) std::fprintf(stderr, "road_app %d: %s\n", i, run.output.c_str());
            });
        }
        // All connected and applied before any computes.
        for (int i = 0; i < kApps; ++i) {
            const std::string ready = work + "/app" + std::to_string(i) + ".ready";
            for (int waited = 0; access(ready.c_str(), F_OK) != 0 && waited < 60000; ++waited) usleep(1000);
        }
        std::ofstream(go) << "go\n";
        for (std::thread& thread : threads) thread.join();
    }
    long long first = 0, last = 0, longest = 0, computes = 0;
    for (const AppRun& run : runs) {
        if (!run.ok) {
            state.SkipWithError("a design application failed");
            return;
        }
        first = first == 0 || run.first < first ? run.first : first;
        last = run.last > last ? run.last : last;
        longest = run.longest > longest ? run.longest : longest;
        computes += run.computes;
    }
    const double seconds = (last - first) / 1e9;
    state.counters["computes_per_s"] = computes / seconds;
    state.counters["longest_wait_ms"] = longest / 1e6;
    state.counters["span_ms"] = seconds * 1e3;
}

// Keeps each case's real time per iteration (and its counters) for the goals.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the case.
        for (const Run& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) continue;
            const std::string name = run.run_name.function_name +
                                     (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args);
            times[name] = run.GetAdjustedRealTime();
            for (const auto& [counterName, counter] : run.counters) counters[name + "." + counterName] = counter;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const char* name) const {
        auto it = times.find(name);
        return it == times.end() ? -1 : it->second;
    }
    double Counter(const char* name) const {
        auto it = counters.find(name);
        return it == counters.end() ? -1 : it->second;
    }
    std::map<std::string, double> times;
    std::map<std::string, double> counters;
};

void PrintGoals(const RatioReporter& r) {
    const double standIn = r.Time("StandIn_Run"), direct = r.Time("Direct_Run"), gateway = r.Time("Gateway_Run"),
                 road = r.Time("Road_Compute"), roadDirect = r.Time("Road_DirectCompute"),
                 three = r.Time("Direct_ThreeCalls"), pipe = r.Time("Pipe_Exchange/0"), floor = r.Time("Floor"),
                 slowPipe = r.Time("Pipe_Exchange/400");
    auto line = [](const char* what, double value, const char* goal, bool met) {
        std::printf("%-64s %8.3f   goal %-8s %s\n", what, value, goal, met ? "met" : "NOT MET");
    };
    std::printf("\nGoals (times in us, medians of this run):\n");
    if (standIn > 0) std::printf("%-64s %8.3f\n", "StandIn_Run: a run posted to the stand-in (ms)", standIn / 1000);
    if (standIn > 0 && direct > 0)
        line("the stand-in's own time per run (StandIn_Run - Direct_Run, ms)", (standIn - direct) / 1000, "< 1",
             standIn - direct < 1000);
    if (road > 0 && direct > 0) line("road / direct (Road_Compute / Direct_Run)", road / direct, "<= 1.10", road / direct <= 1.10);
    if (roadDirect > 0 && three > 0)
        std::printf("%-64s %8.3f\n", "Road_DirectCompute / Direct_ThreeCalls", roadDirect / three);
    if (road > 0 && gateway > 0 && pipe > 0)
        line("(road - gateway) / bare Pipekit exchange", (road - gateway) / pipe, "<= 3", road - gateway <= 3 * pipe);
    if (slowPipe > 0)
        std::printf("%-64s %8.3f\n", "  the same exchange when the answer takes 400 us, less those 400 us", slowPipe - 400);
    if (gateway > 0 && floor > 0) line("gateway / floor (Gateway_Run / Floor)", gateway / floor, "<= 2", gateway <= 2 * floor);
    const double throughput = r.Counter("ManyApps.computes_per_s"), longest = r.Counter("ManyApps.longest_wait_ms");
    if (throughput > 0) {
        std::printf("%-64s %8.1f\n", "16 applications x 100 computes: computes per second", throughput);
        std::printf("%-64s %8.3f\n", "16 applications x 100 computes: longest wait (ms)", longest);
        if (gateway > 0)
            std::printf("%-64s %8.3f\n", "  throughput x Gateway_Run (1 = the gateway never idles)",
                        throughput * gateway / 1e6);
        if (road > 0)
            std::printf("%-64s %8.3f\n", "  longest wait / (16 x Road_Compute)", longest * 1000 / (kApps * road));
    }
}

}  // namespace

BENCHMARK(StandIn_Run)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Direct_Run)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Gateway_Run)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Road_Compute)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Road_DirectCompute)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Direct_ThreeCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Pipe_Exchange)->Arg(0)->Arg(400)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Floor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ManyApps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Pins this process (and so the processes it starts) to the processor it runs on now.
bool StayOnOneCpu() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) return false;
    std::printf("road_bench: every process on processor %d\n", cpu);
    return true;
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--one-cpu") == 0) {
            if (!StayOnOneCpu()) {
                std::fprintf(stderr, "road_bench: cannot keep to one processor\n");
                return 1;
            }
        } else {
            std::fprintf(stderr, "road_bench: unknown argument %s\n", argv[i]);
            return 1;
        }
    }
    if (!MakeSandbox()) {
        std::fprintf(stderr, "road_bench: no sandbox folder\n");
        return 1;
    }
    std::string error;
    int status = 0;
    if (!Setup(&error)) {
        std::fprintf(stderr, "road_bench: %s\n", error.c_str());
        status = 1;
    } else {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintGoals(reporter);
    }
    if (g_comm) g_comm->Release();
    delete g_road;
    g_responder.Stop();
    benchmark::Shutdown();
    return status;
}
