// road_app: one design application of the many-applications case of road_bench. It creates the
// bridge by ProgID, applies a context, says so in its ready file, waits for the go file, then
// times each of its computes of 61,440 bytes and releases the context. It prints one line:
//   computes=N failures=F first_ns=T0 last_ns=T1 longest_ns=W
// with times on the machine's monotonic clock, so the starter can put all applications on one
// time line.
//
//   road_app --id N --computes N --ready FILE --go FILE

#include "common/ComputeRecords.h"
#include "platform/com/ComClient.h"
#include "velk_comm/ICComm.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

long long Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    int id = 0, computes = 0;
    std::string ready, go;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--id") id = std::atoi(argv[i + 1]);
        else if (arg == "--computes") computes = std::atoi(argv[i + 1]);
        else if (arg == "--ready") ready = argv[i + 1];
        else if (arg == "--go") go = argv[i + 1];
    }
    if (computes <= 0 || ready.empty() || go.empty()) {
        std::fprintf(stderr, "usage: road_app --id N --computes N --ready FILE --go FILE\n");
        return 2;
    }
    CLSID clsid = GUID_NULL;
    ICComm* comm = nullptr;
    if (CLSIDFromProgID(VELKCOMM_PROGID_INDEPENDENT, &clsid) != S_OK ||
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ICComm, reinterpret_cast<void**>(&comm)) != S_OK) {
        std::fprintf(stderr, "road_app: no bridge\n");
        return 3;
    }
    int code = -1;
    char text[512];
    if (comm->ApplyResource(id, 1, &code, text) != S_OK || code != 0) {
        std::fprintf(stderr, "road_app: apply failed (%d)\n", code);
        comm->Release();
        return 1;
    }
    std::ofstream(ready) << "ready\n";
    while (access(go.c_str(), F_OK) != 0) usleep(200);

    std::vector<char> input(MAX_COMPUTE_DATA), output(MAX_COMPUTE_DATA);
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>(i * 7 + id);
    int failures = 0;
    long long longest = 0;
    const long long first = Now();
    for (int i = 0; i < computes; ++i) {
        int length = MAX_COMPUTE_DATA;
        const long long start = Now();
        if (comm->Compute(id, 1, input.data(), MAX_COMPUTE_DATA, output.data(), &length, &code, text) != S_OK ||
            code != 0 || length != MAX_COMPUTE_DATA)
            ++failures;
        const long long wait = Now() - start;
        if (wait > longest) longest = wait;
    }
    const long long last = Now();
    comm->ReleaseResource(id, &code, text);
    comm->Release();
    std::printf("computes=%d failures=%d first_ns=%lld last_ns=%lld longest_ns=%lld\n", computes, failures, first, last,
                longest);
    return failures == 0 ? 0 : 1;
}
