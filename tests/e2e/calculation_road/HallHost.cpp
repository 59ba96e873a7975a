// road_hall_host: what the hall does at the end of its login, and nothing else. It loads
// SessionGateway and Pipekit through their loaders from its own folder, logs on, starts the pipe
// server with SessionGateway's sink, says so in the ready file, and serves until SIGTERM; then
// it stops the pipe, logs out and releases both components before their libraries.
//
//   road_hall_host --account NAME --password TEXT --ready-file FILE
// Exit status: 0 after a clean stop; 1 logon refused; 2 bad usage; 3 a component missing.

#include "common/MD5Checksum.h"
#include "common/TempldateHelper.h"
#include "common/interfaces/DataProcessEngine.h"
#include "common/interfaces/NamedPipeEngine.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

int Fail(int status, const char* what, const char* detail = "") {
    std::fprintf(stderr, "road_hall_host: %s %s\n", what, detail);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string account, password, readyFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        if (arg == "--account")
            account = argv[i + 1];
        else if (arg == "--password")
            password = argv[i + 1];
        else if (arg == "--ready-file")
            readyFile = argv[i + 1];
        else
            return Fail(2, "unknown option", argv[i]);
    }
    if (argc % 2 == 0 || account.empty() || readyFile.empty()) return Fail(2, "usage: --account --password --ready-file");

    // Only sigwait below sees the stop signals, whatever threads the components start.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // A test that dies leaves no hall behind to serve the next one.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return Fail(2, "the starting process is gone");

    CTempldateHelper<IUnknownEx> session("CreateDataProcessEngine", "SessionGateway.so", IID_IUnknownEx, VER_IUnknownEx);
    if (!session.CreateInstance()) return Fail(3, "SessionGateway:", session.m_szErrorText);
    auto* logon = static_cast<ILogonServiceRequest*>(
        session->QueryInterface(IID_ILogonServiceRequest, VER_ILogonServiceRequest));
    auto* sink = static_cast<IDataProcessSink*>(session->QueryInterface(IID_IDataProcessSink, VER_IDataProcessSink));
    if (!logon || !sink) return Fail(3, "SessionGateway lacks an interface");

    CMD5Checksum md5;
    md5.Update(password.data(), password.size());
    const std::string digest = md5.Final();
    const int code = logon->Logon(account.c_str(), digest.c_str());
    std::printf("logon code=%d\n", code);
    std::fflush(stdout);
    if (code != 0) return 1;

    CTempldateHelper<INamedPipeServerEngine> pipe("CreateNamedPipeServer", "Pipekit.so", IID_INamedPipeServerEngine,
                                                  VER_INamedPipeServerEngine);
    if (!pipe.CreateInstance()) return Fail(3, "Pipekit:", pipe.m_szErrorText);
    pipe->SetSink(sink);
    if (!pipe->Start(0)) return Fail(3, "the pipe server did not start");

    {
        std::ofstream out(readyFile + ".tmp", std::ios::trunc);
        out << "ready\n";
    }
    std::rename((readyFile + ".tmp").c_str(), readyFile.c_str());

    int signal = 0;
    sigwait(&stop, &signal);
    pipe->Stop();
    logon->Logout();
    pipe.CloseInstance();
    session.CloseInstance();
    return 0;
}
