// The calculation road over real processes: the platform stand-in, the hall host logged on to it
// with SessionGateway behind Pipekit's pipe server, and design applications creating the bridge
// by ProgID.

#include "common/CodePage.h"
#include "common/PlatformResultText.h"
#include "platform/Paths.h"
#include "tests/e2e/calculation_road/RoadProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Limit for one run of the design application. A run past it is killed and keeps exit code -1, so
// a hang fails the exit code check instead of blocking the suite.
constexpr unsigned kRunTimeoutMs = 60000;

std::string WorkDir() {
    std::string folder = GetUserProfileFolder() + "/road";
    MakeFolders(folder);
    return folder;
}

// In C++20 a u8 literal is char8_t text, which std::string does not accept. Reading it through a
// char pointer is allowed and leaves the bytes as they are.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Both conversions hand over memory that has to be freed here. If either gives null the result
// stays empty, so a caller must check for that before searching output for it.
std::string GbkToUtf8(const char* gbk) {
    std::string result;
    if (WCHAR* wide = AnsiToWide(gbk)) {
        if (char* utf8 = WideToUtf8(wide)) {
            result = utf8;
            free(utf8);
        }
        free(wide);
    }
    return result;
}

std::string WriteInput(const std::string& name, const std::string& bytes) {
    std::string path = WorkDir() + "/" + name;
    // The temporary stream is destroyed at the semicolon, which flushes and closes the file before
    // a program is handed its path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

// A missing file reads as "", so comparing an output that was never written with a nonempty
// expectation fails.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Input bytes that differ for every seed, all 256 byte values included.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, 0);
    // 7 is odd, so 256 consecutive steps inside a block give each byte value once; shorter inputs
    // hold just part of them. i / 256 shifts each following block by one: with seed 1, byte 0 is
    // 13 and byte 256 is 14. Blocks that get swapped or repeated on the way therefore show.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed * 13 + i / 256) & 0xFF);
    return bytes;
}

std::string Reversed(std::string bytes) {
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

std::string Base64(const std::string& bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size() because size() - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Without the unsigned char casts, bytes from 0x80 up could be negative and overwrite the
        // higher bits of v with ones.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], table[v & 63]};
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        // One leftover byte gives two letters and "==", two give three letters and "=". For "a"
        // (0x61) v is 0x610000, the indexes are 24 and 16, and the result is "YQ=="; "ab" gives
        // "YWI=".
        out += {table[v >> 18], table[(v >> 12) & 63], i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=', '='};
    }
    return out;
}

// The text of an element of a SOAP body, whatever its prefix; "" when absent.
std::string Element(const std::string& body, const std::string& name) {
    std::smatch match;
    // The text runs up to the next '<', so an element with child elements does not match, and
    // entities are returned undecoded. An empty element looks the same as an absent one. The name
    // goes into the expression unescaped, so it must hold no regex characters.
    std::regex pattern("<(?:[A-Za-z0-9_]+:)?" + name + "(?: [^>]*)?>([^<]*)</");
    return std::regex_search(body, match, pattern) ? match[1].str() : std::string();
}

bool IsOperation(const std::string& body, const std::string& operation) {
    // The name has to start right after '<' or the prefix and end at a space or '>', so "run" does
    // not match prepareRun or finishRun.
    return std::regex_search(body, std::regex("<(?:[A-Za-z0-9_]+:)?" + operation + "[ >]"));
}

ProgramRun DesignApp(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), RoadBinFolder() + "design_app");
    return RunProgram(args, WorkDir(), kRunTimeoutMs, env);
}

void RegisterBridge() {
    ProgramRun run = DesignApp({"--register", RoadBinFolder() + "VelkComm.so"});
    // A failed ASSERT leaves just this function; the caller carries on with the failure recorded.
    ASSERT_EQ(run.exitCode, 0) << run.output;
}

// Uses no fixture, so no hall is started for it. The stepwise path fails at its first call,
// ApplyResource, and the direct path in DirectCompute, both with code 12001.
TEST(CalculationRoadWithoutHall, EveryCallFailsToReachTheHall) {
    RegisterBridge();
    const std::string input = WriteInput("nohall.in", "abcdefgh");
    const std::string expected = Utf8(u8"text=与大厅建立通信失败,确认大厅已经登录");
    ProgramRun run = DesignApp({input});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("ApplyResource hr=1 code=12001 " + expected), std::string::npos) << run.output;
    run = DesignApp({"--direct", input});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("DirectCompute hr=1 code=12001 "), std::string::npos) << run.output;
    // Searched apart from the code, because the DirectCompute line prints outLength between code
    // and text.
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
}

class CalculationRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterBridge();
        s_road = new RoadProcesses(WorkDir());
        std::string error;
        if (!s_road->StartStandIn(&error) || !s_road->StartHall(&error)) s_error = error;
    }
    static void TearDownTestSuite() {
        delete s_road;
        s_road = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_error.empty()) << s_error;
    }

    static RoadProcesses* s_road;
    static std::string s_error;
};

RoadProcesses* CalculationRoad::s_road = nullptr;
std::string CalculationRoad::s_error;

TEST_F(CalculationRoad, TheCallersBytesReachThePlatformAndItsAnswerComesBack) {
    const size_t before = s_road->LoggedBodies().size();
    const std::string bytes = Pattern(1000, 1);
    const std::string output = WorkDir() + "/road.out";
    // Capacity 2000 differs from the 1000 input bytes on purpose: the request must carry 2000 as
    // outputLength and 1000 as byteArrayLength, while the answer reports the 1000 bytes really
    // returned.
    ProgramRun run = DesignApp({"--id", "77", "--func", "5", "--threads", "2", "--capacity", "2000", "--output", output,
                                WriteInput("road.in", bytes)});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Compute hr=0 code=0 outLength=1000"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(output), Reversed(bytes));  // the stand-in's calculation

    std::vector<std::string> bodies = s_road->LoggedBodies();
    bodies.erase(bodies.begin(), bodies.begin() + static_cast<long>(before));
    std::vector<std::string> operations;
    for (const std::string& body : bodies) {
        if (IsOperation(body, "prepareRun")) {
            operations.push_back("prepareRun");
            EXPECT_EQ(Element(body, "globalAssignedId"), "77");
            EXPECT_EQ(Element(body, "threadNum"), "2");
        } else if (IsOperation(body, "finishRun")) {
            operations.push_back("finishRun");
            EXPECT_EQ(Element(body, "globalAssignedId"), "77");
        } else if (IsOperation(body, "run")) {
            operations.push_back("run");
            EXPECT_EQ(Element(body, "globalAssignedId"), "77");
            EXPECT_EQ(Element(body, "funcId"), "5");
            EXPECT_EQ(Element(body, "outputLength"), "2000");
            EXPECT_EQ(Element(body, "byteArrayLength"), "1000");
            EXPECT_EQ(Element(body, "rtByteArrayContent"), Base64(bytes));
        }
    }
    // Compares the full list, so a missing, repeated or reordered operation fails. Bodies of other
    // requests were passed over above.
    EXPECT_EQ(operations, (std::vector<std::string>{"prepareRun", "run", "finishRun"}));
}

TEST_F(CalculationRoad, AWholeRecordTravelsInOneDirectCompute) {
    const std::string bytes = Pattern(61440, 2);
    const std::string output = WorkDir() + "/full.out";
    ProgramRun run = DesignApp({"--direct", "--id", "9", "--output", output, WriteInput("full.in", bytes)});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("DirectCompute hr=0 code=0 outLength=61440"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(output), Reversed(bytes));
}

TEST_F(CalculationRoad, ThePlatformsRefusalComesBackWithItsText) {
    ASSERT_TRUE(s_road->Post("/control/fault?op=run&kind=failed&code=13007&count=1"));
    ProgramRun run = DesignApp({"--id", "31", WriteInput("refused.in", "abcd")});
    EXPECT_EQ(run.exitCode, 1);
    const std::string text = GbkToUtf8(GetSessionResultText(13007));
    // An empty text would let the search below pass without checking the message. The refusal
    // itself arrives as code 13007 with hr=0: the call went through, the calculation did not.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(run.output.find("Compute hr=0 code=13007 outLength=0 text=" + text), std::string::npos) << run.output;
    // The context is still released.
    EXPECT_NE(run.output.find("ReleaseResource hr=0 code=0"), std::string::npos) << run.output;
}

TEST_F(CalculationRoad, TheBridgeNeverTakesAPipeClientFromTheSearchPath) {
    // A bridge alone in its folder, in an application whose library search path holds Pipekit.
    const std::string alone = WorkDir() + "/alone";
    MakeFolders(alone);
    std::ifstream source(RoadBinFolder() + "VelkComm.so", std::ios::binary);
    std::ofstream(alone + "/VelkComm.so", std::ios::binary | std::ios::trunc) << source.rdbuf();
    struct Restore {
        // Runs on each way out, a failed ASSERT included, so later tests find the full bridge
        // registered again and not the lone copy.
        ~Restore() { RegisterBridge(); }
    } restore;
    // The leak checker's own thread crashes at exit in a process whose module failed to load
    // another one (its record of dynamic TLS blocks is off); memory errors are still checked.
    const std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1",
                                          "LD_LIBRARY_PATH=" + RoadBinFolder()};
    ProgramRun run = DesignApp({"--register", alone + "/VelkComm.so"}, env);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    run = DesignApp({WriteInput("alone.in", "abcd")}, env);
    EXPECT_EQ(run.exitCode, 1);
    // The fixture's hall is running here, so 12001 comes from the bridge having no pipe client
    // beside it. Success would mean that it picked one up from LD_LIBRARY_PATH.
    EXPECT_NE(run.output.find("ApplyResource hr=1 code=12001"), std::string::npos) << run.output;
}

TEST_F(CalculationRoad, SixteenDesignApplicationsEachGetTheirOwnAnswer) {
    constexpr int kApps = 16;
    // Sized before the threads start: each one writes its own element, and the vector must not
    // reallocate meanwhile.
    std::vector<ProgramRun> runs(kApps);
    std::vector<std::string> inputs(kApps);
    std::vector<std::thread> threads;
    for (int i = 0; i < kApps; ++i) {
        // Sizes run from 100 to 60055 bytes and seeds from 100 to 115, so an answer delivered to
        // the wrong application differs in length and content.
        inputs[i] = Pattern(100 + 3997 * i, 100 + i);
        const std::string name = "app" + std::to_string(i);
        std::vector<std::string> args;
        if (i % 2) args.push_back("--direct");  // half of them in one call
        args.insert(args.end(), {"--id", std::to_string(1000 + i), "--func", "3", "--output",
                                 WorkDir() + "/" + name + ".out", WriteInput(name + ".in", inputs[i])});
        // args and i are copied because both change or end with the loop pass while the thread is
        // still running.
        threads.emplace_back([&runs, args, i] { runs[i] = DesignApp(args); });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kApps; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].exitCode, 0) << runs[i].output;
        EXPECT_EQ(ReadFile(WorkDir() + "/app" + std::to_string(i) + ".out"), Reversed(inputs[i]));
    }
}

}  // namespace
