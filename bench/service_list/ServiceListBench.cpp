// The hall with long service lists, at 1,000, 10,000 and 100,000 services, in one run:
//   Load/N    ProfileGateway's QueryServiceInfoArray and GetAllAppVersionInfo, answered by the
//             platform stand-in (a process of its own) from a seed with N services
//   Model/N   the list and the versions into a CServerListManager with no view (ServiceListLoader)
//   View/N    the same with the tree view as the model's sink (shown, offscreen), then every type
//             and kind expanded and the view painted once
// Load + View is the list's share of the time from the login's Enter to the main frame.
// After the cases, a child process per size measures the peak memory of loading and showing the
// list above the hall's baseline (the same objects, made before the list), against one and a half
// times the tree records that the list becomes (sizeof(tagListServerInfo) per service).
//
// It runs in a sandbox of its own (HOME, XDG_RUNTIME_DIR, machine hive under a temporary
// folder) and finds the programs and modules beside itself unless VELK_BIN_DIR says otherwise.

#include "bench/support/BenchSandbox.h"
#include "bench/support/ServiceSeed.h"
#include "common/TempldateHelper.h"
#include "common/interfaces/UserServiceEngine.h"
#include "hall/tree/ServerItemView.h"
#include "hall/tree/ServerListManager.h"
#include "hall/tree/ServiceListLoader.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr const char* kServicePath = "/VelkHome2/Service.asmx";

BenchSandbox g_own;    // the parent's; a child enters its parent's
std::string g_sandbox;

struct NullTreeSink : ITreeCtrlSink {
    bool OnItemLeftClick(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }
    bool OnItemRightClick(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }
    bool OnItemLeftDoubleClick(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }
    bool OnItemRightDoubleClick(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }
    bool OnItemSelChanged(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }
    bool OnItemExpanded(CListItem*, HTREEITEM, CSkinTreeCtrl*) override { return true; }
};

std::string BinFolder() {
    std::string folder = getenv("VELK_BIN_DIR") ? getenv("VELK_BIN_DIR") : GetProgramFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string SeedOf(int services) { return "<seed><userService>" + ServiceSeedRecords(services) + "</userService></seed>"; }

// The stand-in, a process of its own, serving one seed.
class StandIn {
public:
    bool Start(int services) {
        const std::string seed = g_sandbox + "/seed" + std::to_string(services) + ".xml";
        std::ofstream(seed, std::ios::trunc) << SeedOf(services);
        const std::string portFile = g_sandbox + "/port" + std::to_string(services);
        unlink(portFile.c_str());
        m_process = Process::Start({BinFolder() + "platform_sim", "--port", "0", "--port-file", portFile, "--seed", seed,
                                    "--bind", "127.0.0.1"},
                                   g_sandbox);
        for (int waited = 0; m_process && waited < 30000; waited += 10) {
            std::ifstream in(portFile);
            if (in >> m_port && m_port > 0) return true;
            if (m_process->Wait(0)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    ~StandIn() {
        if (m_process) {
            m_process->Terminate();
            // Never left behind: a stand-in slow to stop (a long seed, a loaded machine) is killed.
            if (!m_process->Wait(10000)) {
                m_process->Terminate(true);
                m_process->Wait(10000);
            }
        }
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + kServicePath; }

private:
    std::unique_ptr<Process> m_process;
    int m_port = 0;
};

// ProfileGateway loaded as the hall loads it, reading its address from AppConfig.ini.
class Gateway {
public:
    bool Load(const std::string& url) {
        const std::string program = GetProgramPath().substr(GetProgramPath().rfind('/') + 1);
        const std::string folder = GetUserProfileFolder() + "/" + program;
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/AppConfig.ini", std::ios::trunc)
            << "[UserService]\r\nbench=" << url << "\r\n[ProfileGateway]\r\nFallbackURL=" << url << "\r\n";
        m_helper.SetModulePath(BinFolder().c_str());
        return m_helper.CreateInstance();
    }
    IUserServiceEngine* operator->() { return m_helper.m_pInterface; }

private:
    CTempldateHelper<IUserServiceEngine> m_helper{"CreateUserServiceEngine", "ProfileGateway.so",
                                                  IID_IUserServiceEngine, VER_IUserServiceEngine};
};

// One size's stand-in and gateway, made once and kept for that size's cases.
struct SizeSetup {
    int services = 0;
    StandIn standIn;
    Gateway gateway;
};
std::unique_ptr<SizeSetup> g_setup;

SizeSetup* SetupFor(int services, benchmark::State& state) {
    if (g_setup && g_setup->services == services) return g_setup.get();
    g_setup.reset();
    auto setup = std::make_unique<SizeSetup>();
    setup->services = services;
    if (!setup->standIn.Start(services) || !setup->gateway.Load(setup->standIn.Url())) {
        state.SkipWithError("no stand-in or no ProfileGateway");
        return nullptr;
    }
    g_setup = std::move(setup);
    return g_setup.get();
}

bool LoadLists(IUserServiceEngine* engine, std::vector<tagServiceInfo>** services, std::vector<tagAppVersion>** versions,
               size_t expected) {
    *services = engine->QueryServiceInfoArray();
    *versions = engine->GetAllAppVersionInfo();
    return *services && *versions && (*versions)->size() == expected;
}

void Load(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SizeSetup* setup = SetupFor(n, state);
    if (!setup) return;
    for (auto _ : state) {
        std::vector<tagServiceInfo>* services = nullptr;
        std::vector<tagAppVersion>* versions = nullptr;
        if (!LoadLists(setup->gateway.operator->(), &services, &versions, static_cast<size_t>(n))) {
            state.SkipWithError("the lists did not load");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The size's lists, loaded once before a case that works on them; false (the case skipped) when
// they do not load.
bool ListsOfSize(benchmark::State& state, int n, std::vector<tagServiceInfo>** services,
                 std::vector<tagAppVersion>** versions) {
    SizeSetup* setup = SetupFor(n, state);
    if (!setup || !LoadLists(setup->gateway.operator->(), services, versions, static_cast<size_t>(n))) {
        state.SkipWithError("the lists did not load");
        return false;
    }
    return true;
}

void Model(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<tagServiceInfo>* services = nullptr;
    std::vector<tagAppVersion>* versions = nullptr;
    if (!ListsOfSize(state, n, &services, &versions)) return;
    for (auto _ : state) {
        auto manager = std::make_unique<CServerListManager>();
        manager->SetServerListSink(nullptr);
        CServiceListLoader::AddServiceList(*manager, *services);
        CServiceListLoader::ApplyAppVersions(*manager, *versions);
        benchmark::DoNotOptimize(manager->SearchServerItem(2000));
        state.PauseTiming();  // not the nodes' deletion
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// What the session chain does with the lists, on a shown tree view.
void ShowLists(CServerItemView& view, CServerListManager& manager, const std::vector<tagServiceInfo>& services,
               const std::vector<tagAppVersion>& versions) {
    manager.SetServerListSink(&view);
    CServiceListLoader::AddServiceList(manager, services);
    CServiceListLoader::ApplyAppVersions(manager, versions);
    CServiceListLoader::ExpandAll(manager);
    QImage frame(view.size(), QImage::Format_RGB32);
    view.render(&frame);
    QApplication::processEvents();
}

void View(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<tagServiceInfo>* services = nullptr;
    std::vector<tagAppVersion>* versions = nullptr;
    if (!ListsOfSize(state, n, &services, &versions)) return;
    NullTreeSink sink;
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<CServerListManager>();
        auto view = std::make_unique<CServerItemView>();
        view->resize(275, 700);
        view->InitServerItemView(&sink);
        view->show();
        QApplication::processEvents();
        state.ResumeTiming();
        ShowLists(*view, *manager, *services, *versions);
        state.PauseTiming();
        manager->SetServerListSink(nullptr);
        view.reset();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

// The child of the memory measurement: the hall-side objects first (the baseline), then the list.
int MeasureMemory(int services) {
    StandIn standIn;
    if (!standIn.Start(services)) return 3;
    static int argc = 1;
    static char name[] = "service_list_bench";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Gateway gateway;
    if (!gateway.Load(standIn.Url())) return 3;
    NullTreeSink sink;
    CServerListManager manager;
    CServerItemView view;
    view.resize(275, 700);
    view.InitServerItemView(&sink);
    view.show();
    QApplication::processEvents();
    const long baseline = StatusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    std::vector<tagServiceInfo>* list = nullptr;
    std::vector<tagAppVersion>* versions = nullptr;
    auto lap = [last = start](const char* what) mutable {
        const auto now = std::chrono::steady_clock::now();
        std::fprintf(stderr, "%-24s %8.3f s  rss %6.1f MB  peak %6.1f MB\n", what,
                     std::chrono::duration<double>(now - last).count(), StatusKb("VmRSS:") / 1024.0,
                     StatusKb("VmHWM:") / 1024.0);
        last = now;
    };
    list = gateway->QueryServiceInfoArray();
    lap("service list");
    versions = gateway->GetAllAppVersionInfo();
    lap("application versions");
    if (!list || !versions || versions->size() != static_cast<size_t>(services)) return 1;
    manager.SetServerListSink(&view);
    CServiceListLoader::AddServiceList(manager, *list);
    lap("tree nodes and items");
    CServiceListLoader::ApplyAppVersions(manager, *versions);
    lap("versions into the tree");
    CServiceListLoader::ExpandAll(manager);
    lap("expand");
    QImage frame(view.size(), QImage::Format_RGB32);
    view.render(&frame);
    QApplication::processEvents();
    lap("paint");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = StatusKb("VmHWM:");
    std::printf("RESULT %ld %ld %.3f\n", baseline, peak, seconds);
    std::fflush(stdout);
    manager.SetServerListSink(nullptr);
    return 0;
}

void ReportMemory() {
    std::printf("\nPeak memory of loading and showing the list, above the baseline (a child process each):\n");
    std::printf("%10s %12s %12s %14s %12s %10s\n", "services", "baseline MB", "growth MB", "per service KB",
                "budget MB", "seconds");
    for (int n : kSizes) {
        const std::string out = g_sandbox + "/memory" + std::to_string(n);
        const std::string command =
            "'" + GetProgramPath() + "' --memory " + std::to_string(n) + " '" + g_sandbox + "' > '" + out + "'";
        std::unique_ptr<Process> child = Process::Start({"/bin/sh", "-c", command}, g_sandbox);
        if (!child || !child->Wait(600000) || child->ExitCode().value_or(-1) != 0) {
            std::printf("%10d   the measurement failed\n", n);
            continue;
        }
        long baseline = 0, peak = 0;
        double seconds = 0;
        std::ifstream in(out);
        std::string line;
        bool found = false;
        while (!found && std::getline(in, line))
            found = std::sscanf(line.c_str(), "RESULT %ld %ld %lf", &baseline, &peak, &seconds) == 3;
        if (!found) {
            std::printf("%10d   the measurement printed nothing\n", n);
            continue;
        }
        const double growth = (peak - baseline) / 1024.0;
        const double budget = 1.5 * n * sizeof(tagListServerInfo) / (1024.0 * 1024.0);
        std::printf("%10d %12.1f %12.1f %14.2f %12.1f %10.3f %s\n", n, baseline / 1024.0, growth, (peak - baseline) * 1.0 / n,
                    budget, seconds, growth <= budget ? "within" : "OVER");
    }
    std::printf("(a tree record, tagListServerInfo, is %zu bytes)\n", sizeof(tagListServerInfo));
}

}  // namespace

BENCHMARK(Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Model)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(View)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--memory") == 0) {  // --memory N SANDBOX
        g_sandbox = argv[3];
        BenchSandbox::Enter(g_sandbox);  // also when started by hand: never the user's own home
        BenchSandbox::Offscreen();
        return MeasureMemory(std::atoi(argv[2]));
    }
    benchmark::Initialize(&argc, argv);
    if (!g_own.Make("velk-list-bench")) {
        std::fprintf(stderr, "service_list_bench: no sandbox folder\n");
        return 1;
    }
    g_sandbox = g_own.Root();
    BenchSandbox::Offscreen();
    int status = 0;
    {
        QApplication app(argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        g_setup.reset();
    }
    ReportMemory();
    benchmark::Shutdown();
    return status;
}
