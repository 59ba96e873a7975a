// The calculation road, timed. In one run:
//   Road/DirectCompute   ICComm::DirectCompute of 61,440 bytes in and out: bridge, pipe,
//                        SessionGateway, loopback HTTP to the stand-in (prepareRun, run, finishRun)
//   Http/ThreeCalls      the same three SOAP requests posted straight to the stand-in
//   Road/Compute         one ICComm::Compute in an applied context (one run)
//   Http/Run             the same run request posted straight to the stand-in
//   Pipe/Exchange        one bare record exchange through Pipekit, with a sink that answers at once
// At the end the ratios road / direct are printed; what the bridge and the pipe add is the part
// above 1.
//
// It runs in a sandbox of its own (HOME, XDG_RUNTIME_DIR, machine hive under a temporary
// folder) and finds the programs and modules beside itself unless VELK_BIN_DIR says otherwise.

#include "common/ComputeRecords.h"
#include "common/MD5Checksum.h"
#include "common/interfaces/DataProcessEngine.h"
#include "common/TempldateHelper.h"
#include "common/interfaces/NamedPipeEngine.h"
#include "platform/Module.h"
#include "platform/com/ComClient.h"
#include "tests/e2e/calculation_road/RoadProcesses.h"
#include "velk_comm/ICComm.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

RoadProcesses* g_road = nullptr;
ICComm* g_comm = nullptr;
std::string g_sandbox;
// The three bodies SessionGateway sent for one DirectCompute, replayed by the Http cases.
std::string g_prepareBody, g_runBody, g_finishBody;

std::vector<char> g_input(MAX_COMPUTE_DATA);
std::vector<char> g_output(MAX_COMPUTE_DATA);

bool MakeSandbox() {
    char folder[] = "/tmp/velk-road-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    g_sandbox = folder;
    for (const char* sub : {"/home", "/run", "/machine", "/work"}) mkdir((g_sandbox + sub).c_str(), 0700);
    setenv("HOME", (g_sandbox + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_sandbox + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_sandbox + "/home/.config").c_str(), 1);
    setenv("VELK_HKLM_PATH", (g_sandbox + "/machine/HKLM.reg").c_str(), 1);
    if (!getenv("VELK_BIN_DIR")) setenv("VELK_BIN_DIR", GetProgramFolder().c_str(), 1);
    return true;
}

bool IsOperation(const std::string& body, const std::string& operation) {
    return std::regex_search(body, std::regex("<(?:[A-Za-z0-9_]+:)?" + operation + "[ >]"));
}

// Runs one DirectCompute and keeps the bodies it caused at the stand-in.
bool CaptureBodies(int globalId) {
    int code = -1, length = MAX_COMPUTE_DATA;
    char text[512];
    const size_t before = g_road->LoggedBodies().size();
    if (g_comm->DirectCompute(globalId, 1, g_input.data(), MAX_COMPUTE_DATA, g_output.data(), &length, &code, text) != S_OK)
        return false;
    std::vector<std::string> bodies = g_road->LoggedBodies();
    for (size_t i = before; i < bodies.size(); ++i) {
        if (IsOperation(bodies[i], "prepareRun")) g_prepareBody = bodies[i];
        else if (IsOperation(bodies[i], "finishRun")) g_finishBody = bodies[i];
        else if (IsOperation(bodies[i], "run")) g_runBody = bodies[i];
    }
    return !g_prepareBody.empty() && !g_runBody.empty() && !g_finishBody.empty();
}

bool Setup(std::string* error) {
    for (size_t i = 0; i < g_input.size(); ++i) g_input[i] = static_cast<char>(i * 31);
    g_road = new RoadProcesses(g_sandbox + "/work");
    if (!g_road->StartStandIn(error) || !g_road->StartHall(error)) return false;
    if (RegisterServerModule(RoadBinFolder() + "VelkComm.so") != S_OK) {
        *error = "the bridge did not register";
        return false;
    }
    CLSID clsid = GUID_NULL;
    if (CLSIDFromProgID(VELKCOMM_PROGID_INDEPENDENT, &clsid) != S_OK ||
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ICComm, reinterpret_cast<void**>(&g_comm)) != S_OK) {
        *error = "the bridge could not be created";
        return false;
    }
    if (!CaptureBodies(4242)) {
        *error = "a first DirectCompute did not go through";
        return false;
    }
    return true;
}

void Road_DirectCompute(benchmark::State& state) {
    int globalId = 1;
    for (auto _ : state) {
        int code = -1, length = MAX_COMPUTE_DATA;
        char text[512];
        if (g_comm->DirectCompute(globalId++, 1, g_input.data(), MAX_COMPUTE_DATA, g_output.data(), &length, &code,
                                  text) != S_OK ||
            length != MAX_COMPUTE_DATA) {
            state.SkipWithError("DirectCompute failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
}

bool Post(const std::string& body) {
    httplib::Client client("127.0.0.1", g_road->Port());  // a new connection, as the gateway makes
    auto res = client.Post("/ClientServer/ClientServerService", {{"SOAPAction", "\"\""}}, body,
                           "text/xml; charset=utf-8");
    return res && res->status == 200 && res->body.find("success") != std::string::npos;
}

void Http_ThreeCalls(benchmark::State& state) {
    for (auto _ : state) {
        if (!Post(g_prepareBody) || !Post(g_runBody) || !Post(g_finishBody)) {
            state.SkipWithError("a direct call failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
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

void Road_Compute(benchmark::State& state) {
    static int nextId = 5000;
    const int globalId = nextId++;
    if (!Apply(globalId)) {
        state.SkipWithError("ApplyResource failed");
        return;
    }
    for (auto _ : state) {
        int code = -1, length = MAX_COMPUTE_DATA;
        char text[512];
        if (g_comm->Compute(globalId, 1, g_input.data(), MAX_COMPUTE_DATA, g_output.data(), &length, &code, text) !=
                S_OK ||
            code != 0 || length != MAX_COMPUTE_DATA) {
            state.SkipWithError("Compute failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
    ReleaseContext(globalId);
}

void Http_Run(benchmark::State& state) {
    // The captured run names context 4242.
    if (!Apply(4242)) {
        state.SkipWithError("ApplyResource failed");
        return;
    }
    for (auto _ : state) {
        if (!Post(g_runBody)) {
            state.SkipWithError("the direct run failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
    ReleaseContext(4242);
}

class AnswerSink final : public IDataProcessSink {
public:
    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    int ProcessData(const void*, int requestSize, void* response, int* responseSize) override {
        if (requestSize != static_cast<int>(sizeof(ComputeRequest))) return 1;
        *responseSize = sizeof(ComputeResponse);
        static_cast<ComputeResponse*>(response)->iOutLength = MAX_COMPUTE_DATA;
        return 0;
    }
};

void Pipe_Exchange(benchmark::State& state) {
    // The hall host holds the pipe name; this case serves it itself.
    g_road->StopHall();
    AnswerSink sink;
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

// SessionGateway's own share: its ProcessData called in this process, no bridge and no pipe.
// Runs last: its logon takes the account's session over from the hall host.
void Gateway_Compute(benchmark::State& state) {
    g_road->StopHall();
    const std::string config = std::string(getenv("HOME")) + "/" + GetProgramPath().substr(GetProgramPath().rfind('/') + 1);
    std::filesystem::create_directories(config);
    if (FILE* ini = std::fopen((config + "/AppConfig.ini").c_str(), "w")) {
        std::fprintf(ini, "[ClientService]\r\nroad=%s\r\n", g_road->ServiceUrl().c_str());
        std::fclose(ini);
    }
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
    static int nextId = 9000;
    const int globalId = nextId++;
    auto request = std::make_unique<ComputeRequest>();
    auto response = std::make_unique<ComputeResponse>();
    int size = 0;
    request->InitApplyRequest(globalId, 1);
    sink->ProcessData(request.get(), sizeof(ComputeRequest), response.get(), &size);
    const int capacity = MAX_COMPUTE_DATA;
    request->InitComputeRequest(globalId, 1, MAX_COMPUTE_DATA, g_input.data(), &capacity);
    for (auto _ : state) {
        if (sink->ProcessData(request.get(), sizeof(ComputeRequest), response.get(), &size) != 0 ||
            response->iOutLength != MAX_COMPUTE_DATA) {
            state.SkipWithError("ProcessData failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * MAX_COMPUTE_DATA);
    request->InitReleaseRequest(globalId);
    sink->ProcessData(request.get(), sizeof(ComputeRequest), response.get(), &size);
    logon->Logout();
}

// Keeps each case's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the case.
        for (const Run& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& reporter, const char* road, const char* direct) {
    auto a = reporter.times.find(road);
    auto b = reporter.times.find(direct);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
    std::printf("%-20s / %-16s = %.3f (%+.1f%%)\n", road, direct, a->second / b->second,
                (a->second / b->second - 1) * 100);
}

// What the bridge and the pipe alone add to the direct call: the road less the gateway's own time.
void PrintBridgeShare(const RatioReporter& reporter) {
    auto road = reporter.times.find("Road_Compute");
    auto gateway = reporter.times.find("Gateway_Compute");
    auto direct = reporter.times.find("Http_Run");
    if (road == reporter.times.end() || gateway == reporter.times.end() || direct == reporter.times.end()) return;
    std::printf("bridge + pipe: (Road_Compute - Gateway_Compute) / Http_Run = %+.1f%% of the direct call\n",
                (road->second - gateway->second) / direct->second * 100);
}

}  // namespace

BENCHMARK(Road_DirectCompute)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Http_ThreeCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Road_Compute)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Http_Run)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Pipe_Exchange)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Gateway_Compute)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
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
        PrintRatio(reporter, "Road_DirectCompute", "Http_ThreeCalls");
        PrintRatio(reporter, "Road_Compute", "Http_Run");
        PrintRatio(reporter, "Road_Compute", "Gateway_Compute");
        PrintRatio(reporter, "Gateway_Compute", "Http_Run");
        PrintBridgeShare(reporter);
    }
    if (g_comm) g_comm->Release();
    delete g_road;
    std::error_code ignored;
    std::filesystem::remove_all(g_sandbox, ignored);
    benchmark::Shutdown();
    return status;
}
