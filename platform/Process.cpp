#include "platform/Process.h"
#include "platform/Errors.h"

std::unique_ptr<Process> Process::Start(const std::vector<std::string>&, const std::string&, DWORD* error)
{
    if (error) *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
}
Process::~Process() = default;
bool Process::Wait(DWORD) { return false; }
std::optional<int> Process::ExitCode() { return m_exitCode; }
bool Process::Terminate(bool) { return false; }
bool Process::Reap(bool) { return false; }
bool OpenWithDesktop(const std::string&) { return false; }
