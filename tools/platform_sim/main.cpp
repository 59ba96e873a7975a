// platform_sim: the platform stand-in on a loopback port.
//   platform_sim [--port N] [--port-file F] [--seed FILE] [--bind 127.0.0.1]
//                [--client-version V] [--installer-key-file F] [--installer-log F]
//                [--web-port N] [--appconfig FILE]
// --appconfig points the keys of an AppConfig.ini that name the platform at this stand-in once
// it listens, and keeps the rest of the file.
#include "tools/platform_sim/IniUpdate.h"
#include "tools/platform_sim/PlatformSim.h"
#include "tools/platform_sim/WebSite.h"

#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: platform_sim [--port N] [--port-file F] [--seed FILE] [--bind 127.0.0.1]\n"
               "                    [--client-version V] [--installer-key-file F] [--installer-log F]\n"
               "                    [--web-port N] [--appconfig FILE]\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Every run answer takes buffers of about 80 KB; kept in the heap, they are not faulted in anew
  // for each request.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  platform_sim::SimOptions options;
  std::string portFile;
  std::string appConfig;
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
    } else if (arg == "--web-port") {
      options.webPort = std::atoi(value.c_str());
    } else if (arg == "--appconfig") {
      appConfig = value;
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
  if (!appConfig.empty() && !platform_sim::UpdateIniKeys(appConfig, sim.Web().StandInKeys(), &error)) {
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
  std::printf("platform_sim listening on 127.0.0.1:%d, its web pages on %s\n", sim.Port(), sim.Web().Url("/").c_str());
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stopSignals, &sig);
  sim.Stop();
  return 0;
}
