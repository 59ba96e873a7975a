#include "velk_comm/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

void DebugOutput(const char* text) {
    if (!text) return;
    const char* on = std::getenv("VELK_DEBUG_OUTPUT");
    if (!on || !*on || std::strcmp(on, "0") == 0) return;
    std::string line = "[VelkComm] ";
    line += text;
    line += '\n';
    // One write, so lines of several threads don't mix.
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}
