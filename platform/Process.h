#pragma once
// Child processes started from an argument vector, never through a shell.

#include "platform/Types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Process {
public:
    // argv[0] is the program (searched in PATH when it holds no '/'). nullptr and *error set
    // (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ERROR_INVALID_PARAMETER,
    // ERROR_PATH_NOT_FOUND for a bad workDir) when the program can't be run.
    static std::unique_ptr<Process> Start(const std::vector<std::string>& argv, const std::string& workDir = {},
                                          DWORD* error = nullptr);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // True when the child has ended within the time-out (INFINITE waits for ever).
    bool Wait(DWORD timeoutMs);
    // The exit status once ended; a child killed by a signal gives 128 + signal.
    std::optional<int> ExitCode();
    int Pid() const { return m_pid; }
    // Sends SIGTERM (or SIGKILL when force).
    bool Terminate(bool force = false);

private:
    explicit Process(int pid) : m_pid(pid) {}
    bool Reap(bool block);

    int m_pid;
    std::optional<int> m_exitCode;
};

// Opens a URL or file with the desktop's handler (xdg-open). False when no opener exists or it
// could not be started.
bool OpenWithDesktop(const std::string& urlOrPath);

// The full path of the program in the first absolute folder of PATH that holds it as an
// executable file, else empty. Empty and relative entries are skipped.
std::string FindProgramInPath(const std::string& program);
