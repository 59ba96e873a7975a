// design_app: creates the compute bridge by ProgID and runs one calculation through the hall.
//
//   design_app [options] INPUT_FILE     apply, compute on the file's bytes, release
//   design_app --direct [options] INPUT_FILE
//                                       the same in one DirectCompute call
//   design_app --register MODULE        registers a bridge module (as regsvr32 does)
//   design_app --unregister MODULE
// Options: --progid P (VelkComm.CCommunication), --id N (global id, 1), --func N (1),
//          --threads N (1), --capacity N (output buffer bytes, 61440), --output FILE (the
//          output bytes; without it they are printed as hex).
// Each call prints one line: its name, hr, code, outLength for a compute, and the text (UTF-8).
// Exit status: 0 all calls answered with code 0; 1 a call failed; 2 bad usage or input;
// 3 the object could not be created.

#include "common/CodePage.h"
#include "platform/com/ComClient.h"
#include "velk_comm/ICComm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kErrorInfoSize = 512;
constexpr long long kMaxInputBytes = 16 * 1024 * 1024;

int Usage() {
    std::fprintf(stderr,
                 "usage: design_app [--direct] [--progid P] [--id N] [--func N] [--threads N] [--capacity N]\n"
                 "                  [--output FILE] INPUT_FILE\n"
                 "       design_app --register MODULE | --unregister MODULE\n");
    return 2;
}

bool ParseInt(const char* text, int* value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (!*text || *end || parsed < -2147483647L - 1 || parsed > 2147483647L) return false;
    *value = static_cast<int>(parsed);
    return true;
}

// The bridge's texts are GBK; the terminal gets UTF-8 (the bytes as they are when not GBK).
std::string ForTerminal(const char* gbk) {
    std::string result = gbk;
    if (WCHAR* wide = AnsiToWide(gbk)) {
        if (char* utf8 = WideToUtf8(wide)) {
            result = utf8;
            std::free(utf8);
        }
        std::free(wide);
    }
    return result;
}

bool Report(const char* call, HRESULT hr, int code, const char* text, const int* outLength = nullptr) {
    std::printf("%s hr=%d code=%d", call, static_cast<int>(hr), code);
    if (outLength) std::printf(" outLength=%d", *outLength);
    std::printf(" text=%s\n", ForTerminal(text).c_str());
    return hr == S_OK && code == 0;
}

bool ReadFile(const std::string& path, std::vector<char>* data) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxInputBytes) return false;
    in.seekg(0);
    data->resize(static_cast<size_t>(size));
    return static_cast<bool>(in.read(data->data(), size)) || size == 0;
}

// Written under another name and renamed, so a reader never sees half an output.
bool WriteFile(const std::string& path, const char* data, int length) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(data, length)) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string progId = VELKCOMM_PROGID_INDEPENDENT;
    std::string inputPath, outputPath;
    bool direct = false;
    int globalId = 1, funcId = 1, threads = 1, capacity = 61440;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--register" || arg == "--unregister") {
            const char* module = value();
            if (!module || i + 1 != argc) return Usage();
            HRESULT hr = RegisterServerModule(module, arg == "--unregister");
            std::printf("%s hr=0x%08X\n", arg.c_str() + 2, static_cast<unsigned>(hr));
            return hr == S_OK ? 0 : 1;
        }
        if (arg == "--direct") {
            direct = true;
        } else if (arg == "--progid" || arg == "--output") {
            const char* text = value();
            if (!text) return Usage();
            (arg == "--progid" ? progId : outputPath) = text;
        } else if (arg == "--id" || arg == "--func" || arg == "--threads" || arg == "--capacity") {
            int* target = arg == "--id" ? &globalId : arg == "--func" ? &funcId : arg == "--threads" ? &threads : &capacity;
            const char* text = value();
            if (!text || !ParseInt(text, target)) return Usage();
        } else if (!arg.empty() && arg[0] != '-' && inputPath.empty()) {
            inputPath = arg;
        } else {
            return Usage();
        }
    }
    if (inputPath.empty() || capacity < 0 || capacity > 16 * 1024 * 1024) return Usage();

    std::vector<char> input;
    if (!ReadFile(inputPath, &input)) {
        std::fprintf(stderr, "design_app: cannot read %s (or it is larger than %lld bytes)\n", inputPath.c_str(),
                     kMaxInputBytes);
        return 2;
    }

    CLSID clsid = GUID_NULL;
    HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
    ICComm* comm = nullptr;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ICComm, reinterpret_cast<void**>(&comm));
    if (FAILED(hr) || !comm) {
        std::fprintf(stderr, "design_app: cannot create %s: hr=0x%08X\n", progId.c_str(), static_cast<unsigned>(hr));
        return 3;
    }

    std::vector<char> output(capacity > 0 ? capacity : 1);
    int outLength = capacity;
    int code = 0;
    char text[kErrorInfoSize] = {};
    const int inLength = static_cast<int>(input.size());
    bool ok;
    if (direct) {
        hr = comm->DirectCompute(globalId, funcId, input.data(), inLength, output.data(), &outLength, &code, text);
        ok = Report("DirectCompute", hr, code, text, &outLength);
    } else {
        hr = comm->ApplyResource(globalId, threads, &code, text);
        ok = Report("ApplyResource", hr, code, text);
        if (ok) {
            hr = comm->Compute(globalId, funcId, input.data(), inLength, output.data(), &outLength, &code, text);
            ok = Report("Compute", hr, code, text, &outLength);
            // The context is released whatever the compute brought.
            int releaseCode = 0;
            char releaseText[kErrorInfoSize] = {};
            HRESULT released = comm->ReleaseResource(globalId, &releaseCode, releaseText);
            ok = Report("ReleaseResource", released, releaseCode, releaseText) && ok;
        }
    }
    comm->Release();

    if (hr == S_OK && code == 0 && outLength >= 0 && outLength <= capacity) {
        if (!outputPath.empty()) {
            if (!WriteFile(outputPath, output.data(), outLength)) {
                std::fprintf(stderr, "design_app: cannot write %s\n", outputPath.c_str());
                return 2;
            }
        } else {
            std::printf("output");
            for (int i = 0; i < outLength; ++i) std::printf("%s%02x", i % 32 ? "" : "\n", static_cast<unsigned char>(output[i]));
            std::printf("\n");
        }
    }
    CoFreeUnusedLibraries();
    return ok ? 0 : 1;
}
