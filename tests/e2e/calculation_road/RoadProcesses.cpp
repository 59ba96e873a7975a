#include "tests/e2e/calculation_road/RoadProcesses.h"

#include "common/MD5Checksum.h"
#include "platform/Paths.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program.
extern char** environ;

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for a file that its writer renames into place whole.
bool WaitForFile(const std::string& path, Process* writer, unsigned timeoutMs, std::string* text) {
    // A steady clock keeps the timeout right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (access(path.c_str(), F_OK) == 0) {
            *text = ReadWhole(path);
            return true;
        }
        // Wait(0) just polls, so a writer that dies early ends the wait at once instead of using
        // up the timeout.
        if (writer && writer->Wait(0)) return false;  // it ended without writing
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The seed file stores this digest, and the hall host computes the same one from the plain
// password at logon, so the two must stay in step.
std::string Digest(const std::string& text) {
    CMD5Checksum md5;
    md5.Update(text.data(), text.size());
    return md5.Final();
}

// Asks the process to end, gives it 10 seconds to clean up, then forces it and waits until it is
// gone. The reset makes a second call do nothing, so a test may stop a process before the
// destructor does.
void Stop(std::unique_ptr<Process>& process) {
    if (!process) return;
    process->Terminate();
    if (!process->Wait(10000)) {
        process->Terminate(true);
        process->Wait(INFINITE);
    }
    process.reset();
}

}  // namespace

// With VELK_BIN_DIR unset the result is empty, and program names are then taken relative to the
// current folder, as posix_spawn does not search PATH.
std::string RoadBinFolder() {
    std::string folder = GetEnvironmentVariable("VELK_BIN_DIR");
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& workDir, unsigned timeoutMs,
                      const std::vector<std::string>& extraEnv) {
    // Threads may run programs at the same time; the counter keeps their output files apart, and
    // the process id those of other test processes.
    static std::atomic<int> counter{0};
    ProgramRun run;
    std::string outPath = workDir + "/run-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Has to follow the open of standard output: both streams then share one file offset, so they
    // neither overwrite each other nor lose their order.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    // Extra entries go before the inherited ones. Duplicates are not removed, and getenv returns
    // the first match.
    for (const std::string& entry : extraEnv) env.push_back(const_cast<char*>(entry.c_str()));
    for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
    env.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. exitCode stays -1 as after a timeout, and the
    // output text tells the two apart.
    if (rc != 0) {
        run.output = "cannot start " + argv[0];
        return run;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie remains; -1 then marks the timeout for
            // the exit code below.
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal is reported the way shells do it: SIGSEGV (11) becomes 139.
    if (status != -1) run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = ReadWhole(outPath);
    unlink(outPath.c_str());
    return run;
}

RoadProcesses::RoadProcesses(std::string workDir) : m_workDir(std::move(workDir)) {}

RoadProcesses::~RoadProcesses() {
    StopHall();
    StopStandIn();
}

bool RoadProcesses::StartStandIn(std::string* error) {
    const std::string seed = m_workDir + "/seed.xml";
    {
        std::ofstream out(seed, std::ios::trunc);
        out << "<platform><account name=\"" << kAccount << "\" password=\"" << Digest(kPassword)
            << "\" userId=\"1001\"/></platform>\n";
    }
    const std::string portFile = m_workDir + "/standin.port";
    // A port file left from an earlier run would be taken for the new one at once.
    unlink(portFile.c_str());
    DWORD startError = 0;
    m_standIn = Process::Start({RoadBinFolder() + "platform_sim", "--port", "0", "--port-file", portFile, "--seed", seed,
                                "--bind", "127.0.0.1"},
                               m_workDir, &startError);
    std::string text;
    // The port is set within the condition. atoi gives 0 for text that is no number, which counts
    // as a failed start.
    if (!m_standIn || !WaitForFile(portFile, m_standIn.get(), 20000, &text) || (m_port = std::atoi(text.c_str())) <= 0) {
        *error = "the stand-in did not start (error " + std::to_string(startError) + ")";
        Stop(m_standIn);
        return false;
    }
    return true;
}

bool RoadProcesses::StartHall(std::string* error, const std::string& serviceUrl) {
    // The host reads its service addresses where the hall would: $HOME/<program>/AppConfig.ini.
    const std::string configFolder = GetUserProfileFolder() + "/road_hall_host";
    MakeFolders(configFolder);
    {
        std::ofstream out(configFolder + "/AppConfig.ini", std::ios::trunc);
        // Without a serviceUrl the address uses m_port, so StartStandIn must have succeeded
        // before.
        out << "[ClientService]\r\nroad=" << (serviceUrl.empty() ? ServiceUrl() : serviceUrl) << "\r\n";
    }
    const std::string readyFile = m_workDir + "/hall.ready";
    unlink(readyFile.c_str());
    DWORD startError = 0;
    m_hall = Process::Start({RoadBinFolder() + "road_hall_host", "--account", kAccount, "--password", kPassword,
                             "--ready-file", readyFile},
                            m_workDir, &startError);
    std::string text;
    if (!m_hall || !WaitForFile(readyFile, m_hall.get(), 30000, &text)) {
        *error = "the hall host did not come up (error " + std::to_string(startError) + ", exit " +
                 std::to_string(m_hall && m_hall->ExitCode() ? *m_hall->ExitCode() : -1) + ")";
        Stop(m_hall);
        return false;
    }
    return true;
}

void RoadProcesses::StopHall() { Stop(m_hall); }
void RoadProcesses::StopStandIn() { Stop(m_standIn); }

std::string RoadProcesses::ServiceUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/ClientServer/ClientServerService";
}

std::string RoadProcesses::Get(const std::string& path) const {
    httplib::Client client("127.0.0.1", m_port);
    auto res = client.Get(path.c_str());
    // A failed connection and a status other than 200 both give "", the same as an empty body.
    return res && res->status == 200 ? res->body : std::string();
}

bool RoadProcesses::Post(const std::string& path) const {
    httplib::Client client("127.0.0.1", m_port);
    auto res = client.Post(path.c_str(), "", "text/plain");
    return res && res->status == 200;
}

std::vector<std::string> RoadProcesses::LoggedBodies() const {
    std::vector<std::string> bodies;
    // If the count cannot be fetched it becomes 0 and the list is empty. A body that fails to load
    // stays as "" in its place, so positions still match the log.
    int count = std::atoi(Get("/control/requests").c_str());
    for (int i = 0; i < count; ++i) bodies.push_back(Get("/control/request?index=" + std::to_string(i)));
    return bodies;
}
