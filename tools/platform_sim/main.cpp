// platform_sim: the platform stand-in on a loopback port.
//   platform_sim [--port N] [--port-file F] [--seed FILE] [--bind 127.0.0.1]
//                [--client-version V] [--installer-key-file F] [--installer-log F]
#include "tools/platform_sim/PlatformSim.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: platform_sim [--port N] [--port-file F] [--seed FILE] [--bind 127.0.0.1]\n"
               "                    [--client-version V] [--installer-key-file F] [--installer-log F]\n");
}

}  // namespace

int main(int argc, char** argv) {
  platform_sim::SimOptions options;
  std::string portFile;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) {
      Usage();
      return 2;
    }
    std::string value = argv[++i];
    if (arg == "--port") {
      options.port = std::atoi(value.c_str());
    } else if (arg == "--port-file") {
      portFile = value;
    } else if (arg == "--seed") {
      options.seedPath = value;
    } else if (arg == "--bind") {
      options.bind = value;
    } else if (arg == "--client-version") {
      options.update.clientVersion = value;
    } else if (arg == "--installer-key-file") {
      options.update.keyFile = value;
    } else if (arg == "--installer-log") {
      options.update.installerLog = value;
    } else {
      Usage();
      return 2;
    }
  }

  // Block the stop signals before the server threads start, so only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  platform_sim::PlatformSim sim;
  std::string error;
  if (!sim.Start(options, &error)) {
    std::fprintf(stderr, "platform_sim: %s\n", error.c_str());
    return 1;
  }
  if (!portFile.empty()) {
    // Written whole under another name and renamed, so a reader never sees half a number.
    std::string tmp = portFile + ".tmp";
    {
      std::ofstream out(tmp, std::ios::trunc);
      out << sim.Port() << "\n";
      if (!out) {
        std::fprintf(stderr, "platform_sim: cannot write %s\n", tmp.c_str());
        return 1;
      }
    }
    if (std::rename(tmp.c_str(), portFile.c_str()) != 0) {
      std::fprintf(stderr, "platform_sim: cannot write %s\n", portFile.c_str());
      return 1;
    }
  }
  std::printf("platform_sim listening on 127.0.0.1:%d\n", sim.Port());
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stopSignals, &sig);
  sim.Stop();
  return 0;
}
