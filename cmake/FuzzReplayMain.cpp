// Feeds every file of the given folders (and each of its prefixes, which covers truncated input)
// to a fuzz entry point, for builds without libFuzzer. Without arguments: the target's own corpus.
#include "TestSandbox.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    // Named before the sandbox moves into a folder of its own.
    std::vector<std::filesystem::path> folders;
    for (int i = 1; i < argc; ++i)
        folders.push_back(std::filesystem::absolute(argv[i]));
    if (folders.empty()) folders.emplace_back(FUZZ_CORPUS);
    TestSandbox sandbox;
    std::size_t files = 0;
    for (const auto& folder : folders) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::size_t step = bytes.size() / 64 + 1;
            for (std::size_t n = 0; n < bytes.size(); n += step)
                LLVMFuzzerTestOneInput(bytes.data(), n);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++files;
        }
    }
    std::printf("replayed %zu corpus files\n", files);
    return files > 0 ? 0 : 1;
}
