#pragma once
// The hall started as main() starts it, for the program-level tests and benchmarks: a screen as
// large as a desktop's (offscreen), the desktop tools on PATH replaced by scripts that only
// leave a mark, the platform stand-in serving a seed with the user's AppConfig.ini pointed at it
// (as the local run does), every message box answered at once, and the application object,
// language, update and web bindings, frame and plaza view made. Needs HOME to be a sandbox.

#include "tools/platform_sim/PlatformSim.h"

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class HallProgramStart {
public:
    // False with a message when a step fails.
    bool Start(const std::string& seedPath, std::string* error);
    // Ends the heartbeat, the application object and the stand-in.
    void Stop();

    platform_sim::PlatformSim& Sim() { return m_Sim; }
    // The texts of the message boxes shown so far.
    std::vector<std::string>& Messages() { return s_Messages; }
    // Where the desktop tools' scripts leave "<name>.started".
    const std::filesystem::path& Tools() const { return m_Tools; }

private:
    platform_sim::PlatformSim m_Sim;
    std::filesystem::path m_Tools;
    std::unique_ptr<QApplication> m_App;
    static inline std::vector<std::string> s_Messages;
};
