/*
 * Starts children with posix_spawnp, follows them until they end, and finds programs in PATH.
 * Start checks its input and hands out a Process that has the duty to collect the child's exit
 * status. Wait, ExitCode and the destructor all go through Reap, which stores the status in
 * m_exitCode; once that is set, no further system call uses the pid. The class takes no lock, so
 * one object must not be used from several threads at once.
 */
#include "platform/Process.h"
#include "platform/Errors.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

void SetError(DWORD* error, DWORD value)
{
    SetLastError(value);
    if (error)
        *error = value;
}

DWORD SpawnError(int err)
{
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case E2BIG: return ERROR_INVALID_PARAMETER;
    case ENOMEM:
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ErrnoToError(err);
    }
}

unsigned long long NowMs()
{
    // The monotonic clock keeps a deadline right when the wall clock is changed.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned long long>(ts.tv_sec) * 1000ull + static_cast<unsigned long long>(ts.tv_nsec) / 1000000ull;
}

}  // namespace

std::unique_ptr<Process> Process::Start(const std::vector<std::string>& argv, const std::string& workDir, DWORD* error)
{
    if (argv.empty() || argv[0].empty()) {
        SetError(error, ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!workDir.empty()) {
        struct stat st{};
        // Checked up front, since a failed chdir in the child would look like a missing program
        // (ENOENT).
        if (stat(workDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetError(error, ERROR_PATH_NOT_FOUND);
            return nullptr;
        }
    }
    // The pointers refer to argv's own strings, which outlive the spawn call; the list must end
    // with a null pointer.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    // A started program inherits no handle of ours beyond the standard three.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The child starts with default signal handling and nothing blocked, whatever ours are.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    // The error comes back as the return value, so errno is not read here.
    int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        SetError(error, SpawnError(rc));
        return nullptr;
    }
    SetError(error, ERROR_SUCCESS);
    return std::unique_ptr<Process>(new Process(pid));
}

Process::~Process()
{
    if (m_exitCode || Reap(false))
        return;
    // Still running: it may outlive us (a started application does), but it must not stay a
    // zombie once it ends.
    pid_t pid = m_pid;
    // The thread gets a copy of the pid because this object is gone by the time the child ends.
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool Process::Reap(bool block)
{
    // A child's status can be collected just once, so later calls answer from the stored one.
    if (m_exitCode)
        return true;
    int status = 0;
    pid_t rc;
    do {
        // With WNOHANG a running child gives 0, which differs from m_pid and so returns false
        // below.
        rc = waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc != m_pid)
        return false;
    // Exit status 3 gives 3; a child killed by SIGKILL (9) gives 137.
    if (WIFEXITED(status))
        m_exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_exitCode = 128 + WTERMSIG(status);
    else
        return false;
    return true;
}

bool Process::Wait(DWORD timeoutMs)
{
    if (Reap(false))
        return true;
    if (timeoutMs == INFINITE)
        return Reap(true);
    unsigned long long deadline = NowMs() + timeoutMs;
    // A pidfd turns readable when the child ends; without one (old kernel) we poll.
    int fd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    for (;;) {
        unsigned long long now = NowMs();
        // A time-out of 0 lands here on the first pass and makes one last check without sleeping.
        if (now >= deadline) {
            if (fd >= 0)
                close(fd);
            return Reap(false);
        }
        unsigned long long left = deadline - now;
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            // poll takes an int, so long waits are cut into slices: 150000 ms becomes 60000, 60000
            // and 30000. An early wake-up just recomputes what is left.
            poll(&p, 1, static_cast<int>(left > 60000 ? 60000 : left));
        } else {
            usleep(static_cast<useconds_t>((left < 5 ? left : 5) * 1000));
        }
        if (Reap(false)) {
            if (fd >= 0)
                close(fd);
            return true;
        }
    }
}

std::optional<int> Process::ExitCode()
{
    Reap(false);
    return m_exitCode;
}

bool Process::Terminate(bool force)
{
    // After the child is reaped its pid may belong to another process, so no signal is sent.
    if (m_exitCode)
        return false;
    return kill(m_pid, force ? SIGKILL : SIGTERM) == 0;
}

bool OpenWithDesktop(const std::string& urlOrPath)
{
    if (urlOrPath.empty())
        return false;
    std::string opener = FindProgramInPath("xdg-open");
    if (opener.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    // The Process is dropped at once and its destructor sees to the reaping. True means that the
    // opener started, not that it succeeded.
    return Process::Start({opener, urlOrPath}) != nullptr;
}

std::string FindProgramInPath(const std::string& program)
{
    const std::string path = GetEnvironmentVariable("PATH");
    size_t start = 0;
    while (start <= path.size()) {
        size_t sep = path.find(':', start);
        if (sep == std::string::npos)
            sep = path.size();
        const std::string folder = path.substr(start, sep - start);
        start = sep + 1;
        // An empty or relative entry would search the working folder.
        if (folder.empty() || folder[0] != '/')
            continue;
        const std::string candidate = folder + "/" + program;
        struct stat st{};
        // Folders can pass the X_OK test too, hence the check for a regular file.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}
