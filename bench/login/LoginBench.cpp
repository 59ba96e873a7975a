// The time from the login dialog's button to the main frame on the screen, for the whole hall
// as main() makes it (offscreen), against the platform stand-in serving the demo account with a
// service list of 1,000, 10,000 and 100,000 services. Each login is a process of its own (the
// hall is made once per process), three to a size; the table gives each time and the median.
//
//   login_bench                       every size, three logins each
//   login_bench --services N          one login with N services in this process
//
// It runs in a sandbox of its own and finds the programs and modules beside itself unless
// VELK_BIN_DIR says otherwise.

#include "bench/support/BenchSandbox.h"
#include "bench/support/ServiceSeed.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/plaza/HeartbeatThread.h"
#include "hall/plaza/PlazaViewItem.h"
#include "hall/program/Globals.h"
#include "hall/program/QiyanPlazaApp.h"
#include "hall/tree/ServerItemView.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "tests/e2e/hall_program/HallProgramStart.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kLogins = 3;

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The demo seed with its service list replaced by one of the given length.
bool WriteSeed(int services, const std::string& path) {
    pugi::xml_document demo;
    if (!demo.load_file(DEMO_SEED_PATH)) return false;
    pugi::xml_node user = demo.document_element().child("userService");
    for (const char* name : {"service", "appVersion"}) {
        while (pugi::xml_node old = user.child(name)) user.remove_child(old);
    }
    pugi::xml_document list;
    if (!list.load_string(("<list>" + ServiceSeedRecords(services) + "</list>").c_str())) return false;
    for (pugi::xml_node record : list.document_element().children()) user.append_copy(record);
    return demo.save_file(path.c_str());
}

// One login in this process: seconds from the button to the frame shown, or -1.
double TimeOneLogin(int services) {
    const std::string seed = std::string(std::getenv("HOME")) + "/seed.xml";
    if (!WriteSeed(services, seed)) {
        std::fprintf(stderr, "login_bench: no seed\n");
        return -1;
    }
    HallProgramStart start;
    std::string error;
    if (!start.Start(seed, &error)) {
        std::fprintf(stderr, "login_bench: %s\n", error.c_str());
        return -1;
    }
    CPlazaViewItem& view = theApp.GetMainWnd()->m_PlazaViewItem;
    double seconds = -1;
    if (WaitFor([&] {
            CDlgLoginRedo* dialog = view.GetLoginDialog();
            return dialog != nullptr && dialog->HasWindow() && dialog->GetWindow()->isVisible();
        }, 60000)) {
        CDlgLoginRedo* dialog = view.GetLoginDialog();
        dialog->AccountCombo()->setEditText(QStringLiteral("demo"));
        dialog->OnEditchangeAccount();
        dialog->PasswordEdit()->setText(QStringLiteral("demo1234"));
        QCoreApplication::processEvents();
        const auto pressed = std::chrono::steady_clock::now();
        dialog->LogonButton()->click();
        if (WaitFor([&] { return view.IsLoggedOn() && theApp.GetMainWnd()->isVisible(); }, 120000)) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
            if (view.GetServerItemView()->GetChildCount(nullptr) == 0) seconds = -1;  // no tree: not a login
        }
    }
    for (const std::string& message : start.Messages()) std::fprintf(stderr, "login_bench: message: %s\n", message.c_str());
    start.Stop();
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

int RunAll(const std::string& sandbox) {
    std::printf("Login to main frame (button to frame shown), a process per login:\n");
    std::printf("%10s  %s %10s\n", "services", "seconds of each login", "median");
    int status = 0;
    for (int services : kSizes) {
        std::vector<double> times;
        std::string line;
        for (int i = 0; i < kLogins; ++i) {
            // Each login in a home of its own: nothing of one run is left for the next.
            const std::string root = sandbox + "/login" + std::to_string(services) + "-" + std::to_string(i);
            if (!BenchSandbox::MakeFolders(root)) return 1;
            const std::string out = root + "/result";
            const std::string command = "'" + GetProgramPath() + "' --services " + std::to_string(services) + " --sandbox '" +
                                        root + "' > '" + out + "' 2> '" + root + "/log'";
            std::unique_ptr<Process> child = Process::Start({"/bin/sh", "-c", command}, root);
            double seconds = -1;
            if (child && child->Wait(600000) && child->ExitCode().value_or(-1) == 0) {
                std::ifstream in(out);
                std::string word;
                while (in >> word) {
                    if (word == "RESULT" && in >> seconds) break;
                }
            } else {
                if (child && !child->ExitCode()) {
                    child->Terminate(true);
                    child->Wait(10000);
                }
                std::ifstream log(root + "/log");  // the failed login's own words
                for (std::string text; std::getline(log, text);) {
                    if (text.rfind("login_bench:", 0) == 0) std::fprintf(stderr, "%s\n", text.c_str());
                }
            }
            char text[32];
            std::snprintf(text, sizeof text, " %6.3f", seconds);
            line += seconds >= 0 ? text : " failed";
            if (seconds >= 0) times.push_back(seconds);
            else status = 1;
        }
        std::printf("%10d  %-21s %10.3f\n", services, line.c_str(), Median(times));
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("VELK_BIN_DIR")) setenv("VELK_BIN_DIR", GetProgramFolder().c_str(), 1);
    if (argc == 5 && std::strcmp(argv[1], "--services") == 0 && std::strcmp(argv[3], "--sandbox") == 0) {
        BenchSandbox::Enter(argv[4]);  // never the user's own home
        const double seconds = TimeOneLogin(std::atoi(argv[2]));
        if (seconds < 0) return 1;
        std::printf("RESULT %.3f\n", seconds);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--services") == 0) {
        BenchSandbox own;
        if (!own.Make("velk-login-bench")) return 1;
        const double seconds = TimeOneLogin(std::atoi(argv[2]));
        if (seconds < 0) return 1;
        std::printf("%d services: the frame %.3f s after the button\n", std::atoi(argv[2]), seconds);
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: login_bench [--services N]\n");
        return 2;
    }
    BenchSandbox own;
    if (!own.Make("velk-login-bench")) {
        std::fprintf(stderr, "login_bench: no sandbox folder\n");
        return 1;
    }
    return RunAll(own.Root());
}
