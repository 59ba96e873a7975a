#include "velk_comm/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool DebugOutputOn() {
    const char* on = std::getenv("VELK_DEBUG_OUTPUT");
    return on && *on && std::strcmp(on, "0") != 0;
}

}  // namespace

void DebugOutput(const char* text) {
    // Read once: a compute passes several texts, and scanning the environment for each showed.
    static const bool on = DebugOutputOn();
    if (!text || !on) return;
    std::string line = "[VelkComm] ";
    line += text;
    line += '\n';
    // One write, so lines of several threads don't mix.
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}
