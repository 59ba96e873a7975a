#pragma once
// The processes of the calculation road, started for a test or a benchmark: the platform
// stand-in on a loopback port and the hall host logged on to it. Everything lives under the
// caller's sandbox (HOME, XDG_RUNTIME_DIR, VELK_HKLM_PATH from the environment).

#include "platform/Process.h"

#include <memory>
#include <string>
#include <vector>

// The folder the programs and modules are built into (VELK_BIN_DIR), ending with '/'.
std::string RoadBinFolder();

// A finished program's exit status (-1 when it had to be killed) and what it printed.
struct ProgramRun {
    int exitCode = -1;
    std::string output;  // standard output and error, in order
};

// Starts argv with its output into a file of workDir, waits up to timeoutMs, kills it past that.
// extraEnv ("NAME=value" entries) is added to this process's environment for the child.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& workDir, unsigned timeoutMs,
                      const std::vector<std::string>& extraEnv = {});

class RoadProcesses {
public:
    static constexpr const char* kAccount = "engineer";
    static constexpr const char* kPassword = "s3cret";

    // workDir: a folder of the caller's sandbox for seed, port and log files.
    explicit RoadProcesses(std::string workDir);
    ~RoadProcesses();

    bool StartStandIn(std::string* error);
    // Writes the host's AppConfig.ini with the stand-in's address (or serviceUrl), starts it,
    // waits until it serves the pipe.
    bool StartHall(std::string* error, const std::string& serviceUrl = {});
    void StopHall();
    void StopStandIn();

    int Port() const { return m_port; }
    // The stand-in's session and compute service.
    std::string ServiceUrl() const;

    // Control requests to the stand-in (loopback HTTP); empty on failure.
    std::string Get(const std::string& path) const;
    bool Post(const std::string& path) const;
    // Raw bodies of every request the stand-in logged, in order.
    std::vector<std::string> LoggedBodies() const;

private:
    std::string m_workDir;
    std::unique_ptr<Process> m_standIn;
    std::unique_ptr<Process> m_hall;
    int m_port = 0;
};
