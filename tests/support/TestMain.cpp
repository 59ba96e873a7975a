// The main of every test program: tests run in a sandbox of their own when not run by ctest.

#include "TestSandbox.h"

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A report asked for by a relative path (--gtest_output=xml:report.xml) still lands in the
// folder the program was started from, not in the sandbox.
void AnchorReportPath(const std::filesystem::path& startFolder) {
    const std::string output = GTEST_FLAG_GET(output);
    if (output.empty()) return;
    const std::size_t colon = output.find(':');
    const std::string format = output.substr(0, colon);
    std::string path = colon == std::string::npos ? std::string() : output.substr(colon + 1);
    if (!path.empty() && path.front() == '/') return;
    if (path.empty()) path = "test_detail." + format;  // what the bare format names
    GTEST_FLAG_SET(output, format + ":" + (startFolder / path).string());
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ignored;
    const std::filesystem::path startFolder = std::filesystem::current_path(ignored);
    testing::InitGoogleMock(&argc, argv);
    AnchorReportPath(startFolder);
    TestSandbox sandbox;
    return RUN_ALL_TESTS();
}
