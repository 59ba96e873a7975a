// The bridge object created by ProgID from the real module, talking over Pipekit's real pipe to
// a hall whose answers each test chooses.

#include "platform/Registry.h"
#include "platform/com/ComClient.h"
#include "velk_comm/BridgeCodes.h"
#include "velk_comm/ICComm.h"
#include "velk_comm/tests/FakeHall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The key RegisterClass writes the module's path to. The last test points it at a copy of the
// module to make CreateBridge load that one.
const std::string kClassServer = "CLSID\\{932900E8-B45E-4726-8BC4-523BB66CCDFD}\\InprocServer32";

std::string Text(int code) { return GetBridgeErrorText(code); }

// Takes a client's way to the object: ProgID to class id through the registry, then
// CoCreateInstance. The caller owns the returned reference and must release it; null means one of
// the two steps failed.
ICComm* CreateBridge() {
    CLSID clsid = GUID_NULL;
    if (CLSIDFromProgID(VELKCOMM_PROGID_INDEPENDENT, &clsid) != S_OK) return nullptr;
    ICComm* comm = nullptr;
    if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ICComm, reinterpret_cast<void**>(&comm)) != S_OK)
        return nullptr;
    return comm;
}

// The outcome of one call.
struct Result {
    // The start values are those of a failure, so a method that leaves its results untouched can't
    // pass for a success.
    HRESULT hr = E_FAIL;
    int code = -1;
    std::string text;
    std::vector<char> output;
};

// The module is registered once for the suite, while each test gets its own bridge pointer and
// hall. SetUp doesn't start the hall, because some tests need it absent; the others call StartHall
// first.
class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(RegisterServerModule(BinFolder() + "VelkComm.so"), S_OK); }

    void SetUp() override {
        m_comm = CreateBridge();
        ASSERT_NE(m_comm, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp's assertion failed, and then m_comm is null.
        if (m_comm) m_comm->Release();
        m_hall.Stop();
    }
    void StartHall() {
        std::string error;
        ASSERT_TRUE(m_hall.Start(&error)) << error;
    }

    Result Apply(int id, int threads) {
        Result r;
        char text[COMM_ERROR_INFO_SIZE] = {};
        r.hr = m_comm->ApplyResource(id, threads, &r.code, text);
        r.text = text;
        return r;
    }
    Result Release(int id) {
        Result r;
        char text[COMM_ERROR_INFO_SIZE] = {};
        r.hr = m_comm->ReleaseResource(id, &r.code, text);
        r.text = text;
        return r;
    }
    // Runs Compute or, with direct set, DirectCompute, and gathers what came back. The capacity
    // goes in through length and the output size comes back in it: with capacity 100 and a
    // four-byte answer, length ends as 4 and output holds four bytes.
    Result Compute(int id, int func, std::string input, int capacity = MAX_COMPUTE_DATA, bool direct = false) {
        Result r;
        char text[COMM_ERROR_INFO_SIZE] = {};
        // At least one byte, so that out.data() is a real pointer even for a capacity of zero or
        // less and the null check isn't what the call runs into.
        std::vector<char> out(capacity > 0 ? capacity : 1);
        int length = capacity;
        // Both methods have the same signature, so one member pointer can stand for either.
        auto method = direct ? &ICComm::DirectCompute : &ICComm::Compute;
        r.hr = (m_comm->*method)(id, func, input.data(), static_cast<int>(input.size()), out.data(), &length, &r.code,
                                 text);
        r.text = text;
        // The returned length is checked against the real buffer first, so a wrong one leaves
        // output empty instead of reading past the end.
        if (length >= 0 && length <= static_cast<int>(out.size())) r.output.assign(out.begin(), out.begin() + length);
        return r;
    }

    ICComm* m_comm = nullptr;
    FakeHall m_hall;
};

// A failure of the bridge itself has three marks: S_FALSE, its own code and exactly the text that
// belongs to the code. A refusal by the platform differs, as it comes with S_OK from the
// single-step methods.
void ExpectBridgeFailure(const Result& r, int code) {
    EXPECT_EQ(r.hr, S_FALSE);
    EXPECT_EQ(r.code, code);
    EXPECT_EQ(r.text, Text(code));
}

TEST_F(BridgeTest, WithoutAHallEveryMethodFailsToConnect) {
    ExpectBridgeFailure(Apply(1, 1), COMM_ERROR_CONNECT);
    ExpectBridgeFailure(Compute(1, 2, "abcd"), COMM_ERROR_CONNECT);
    ExpectBridgeFailure(Release(1), COMM_ERROR_CONNECT);
    // DirectCompute has to pass on the connect code of the step that failed, not a code of its
    // own.
    ExpectBridgeFailure(Compute(1, 2, "abcd", 100, true), COMM_ERROR_CONNECT);
}

// The hall runs, so a refusal here can't be a connect failure in disguise, and at the end its
// request list shows that nothing was sent.
TEST_F(BridgeTest, NullPointersAreRefusedAsFarAsThePointersAllow) {
    StartHall();
    char in[8] = "abcdefg";
    char out[16];
    char text[COMM_ERROR_INFO_SIZE];
    int length = sizeof(out);
    int code = 0;
    struct Case {
        const char* what;
        char* in;
        char* out;
        int* length;
    } cases[] = {{"in", nullptr, out, &length}, {"out", in, nullptr, &length}, {"length", in, out, nullptr}};
    // One pointer is null per round while the code and text buffers are valid, so both must be
    // filled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared in each round, or the previous round's code and text would satisfy the checks.
        code = 0;
        text[0] = 0;
        EXPECT_EQ(m_comm->Compute(1, 1, c.in, 4, c.out, c.length, &code, text), S_FALSE);
        EXPECT_EQ(code, COMM_ERROR_NULL_POINTER);
        EXPECT_EQ(std::string(text), Text(COMM_ERROR_NULL_POINTER));
    }
    EXPECT_EQ(m_comm->Compute(1, 1, in, 4, out, &length, &code, nullptr), S_FALSE);

    // Only the code, or only the text.
    code = 0;
    EXPECT_EQ(m_comm->ApplyResource(1, 1, &code, nullptr), S_FALSE);
    EXPECT_EQ(code, COMM_ERROR_NULL_POINTER);
    text[0] = 0;
    EXPECT_EQ(m_comm->ReleaseResource(1, nullptr, text), S_FALSE);
    EXPECT_EQ(std::string(text), Text(COMM_ERROR_NULL_POINTER));
    // With neither code nor text to write to, the return value is the one sign of failure left.
    EXPECT_EQ(m_comm->DirectCompute(1, 1, in, 4, out, &length, nullptr, nullptr), S_FALSE);
    EXPECT_TRUE(m_hall.Requests().empty());
}

// Tests both sides of each limit: 3 is refused and 4 goes out, MAX_COMPUTE_DATA goes out and one
// more is refused. INT_MAX and the negative lengths don't match the real buffer, so they must be
// refused before any input is copied.
TEST_F(BridgeTest, InputLengthsOutsideTheRecordAreRefused) {
    StartHall();
    std::vector<char> in(MAX_COMPUTE_DATA + 1, 'x');
    char out[16];
    struct Case {
        int length;
        int code;  // 0: the request goes out
    } cases[] = {{MAX_COMPUTE_DATA + 1, COMM_ERROR_TOO_LONG}, {INT_MAX, COMM_ERROR_TOO_LONG},
                 {3, COMM_ERROR_TOO_SHORT},                  {0, COMM_ERROR_TOO_SHORT},
                 {-1, COMM_ERROR_TOO_SHORT},                 {INT_MIN, COMM_ERROR_TOO_SHORT},
                 {4, 0},                                     {MAX_COMPUTE_DATA, 0}};
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        int length = sizeof(out);
        int code = -1;
        char text[COMM_ERROR_INFO_SIZE] = {};
        HRESULT hr = m_comm->Compute(3, 4, in.data(), c.length, out, &length, &code, text);
        EXPECT_EQ(code, c.code);
        if (c.code) {
            EXPECT_EQ(hr, S_FALSE);
            EXPECT_EQ(std::string(text), Text(c.code));
        } else {
            EXPECT_EQ(hr, S_OK);
            ++sent;
            // Compares the hall's whole list with the number of accepted cases so far, so a
            // refused length that was sent after all would show here.
            ASSERT_EQ(m_hall.Requests().size(), sent);
            EXPECT_EQ(m_hall.Requests().back().iInLength, c.length);
        }
    }
    EXPECT_EQ(m_hall.Requests().size(), 2u);

    // A buffer of negative size is no buffer.
    int length = -1;
    int code = 0;
    char text[COMM_ERROR_INFO_SIZE];
    EXPECT_EQ(m_comm->Compute(3, 4, in.data(), 4, out, &length, &code, text), S_FALSE);
    EXPECT_EQ(code, COMM_ERROR_NULL_POINTER);
}

// Follows the caller's values into the records the hall received. The negative id shows that ids
// pass through unchanged.
TEST_F(BridgeTest, RecordsCarryTheCallersValues) {
    StartHall();
    ASSERT_EQ(Apply(-5, 3).hr, S_OK);
    Result computed = Compute(-5, 9, std::string("\x01\x02\x03\x04", 4), 100);
    ASSERT_EQ(computed.hr, S_OK);
    EXPECT_EQ(computed.output, std::vector<char>({1, 2, 3, 4}));
    ASSERT_EQ(Release(-5).hr, S_OK);
    // The most any answer can carry is asked for a larger buffer.
    ASSERT_EQ(Compute(-5, 9, "abcd", 100000).hr, S_OK);

    std::vector<ComputeRequest> requests = m_hall.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // The rows follow the order of the calls above. An apply carries its thread count, here 3, a
    // compute always shows 1 and a release 0; the capacity 100000 of the last call arrives as
    // MAX_COMPUTE_DATA.
    struct Expected {
        int type, id, func, threads, in, capacity;
    } expected[] = {{REQUEST_APPLY, -5, 0, 3, 0, 0},
                    {REQUEST_COMPUTE, -5, 9, 1, 4, 100},
                    {REQUEST_RELEASE, -5, 0, 0, 0, 0},
                    {REQUEST_COMPUTE, -5, 9, 1, 4, MAX_COMPUTE_DATA}};
    static const char zeros[MAX_COMPUTE_DATA] = {};
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        const ComputeRequest& r = requests[i];
        EXPECT_EQ(r.nRequestType, expected[i].type);
        EXPECT_EQ(r.iGlobalID, expected[i].id);
        EXPECT_EQ(r.iFuncID, expected[i].func);
        EXPECT_EQ(r.iThreadNum, expected[i].threads);
        EXPECT_EQ(r.iInLength, expected[i].in);
        EXPECT_EQ(r.iOutCapacity, expected[i].capacity);
        // The rest of the input array must be zero, so no stale memory goes out with a request.
        // For a four-byte compute that is everything from index 4; for apply and release, with
        // length 0, it is the whole array.
        EXPECT_EQ(std::memcmp(r.InArray + r.iInLength, zeros, MAX_COMPUTE_DATA - r.iInLength), 0);
    }
    EXPECT_EQ(std::memcmp(requests[1].InArray, "\x01\x02\x03\x04", 4), 0);
}

// A refusal by the platform is still a completed exchange, so the methods return S_OK and the
// refusal shows in the code and text alone.
TEST_F(BridgeTest, ThePlatformsVerdictComesBackAsAnAnswer) {
    StartHall();
    m_hall.SetHandler([](const ComputeRequest&, ComputeResponse& response, int&) {
        response.iErrorCode = 11052;
        std::strcpy(response.szErrorInfo, "计算请求失败");
    });
    // The braces evaluate their calls from left to right: Compute, Apply, Release.
    for (const Result& r : {Compute(1, 1, "abcd", 100), Apply(1, 1), Release(1)}) {
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.code, 11052);
        EXPECT_EQ(r.text, "计算请求失败");
        // Says something about Compute only; the other two never fill output.
        EXPECT_TRUE(r.output.empty());
    }
}

TEST_F(BridgeTest, AnswersAreBoundedByTheCallersBuffers) {
    StartHall();
    int claimed = 0;
    // The handler holds a reference to claimed, so each assignment in the loop changes the length
    // the next answer states.
    m_hall.SetHandler([&claimed](const ComputeRequest&, ComputeResponse& response, int&) {
        std::memset(response.OutArray, 'o', sizeof(response.OutArray));
        response.iOutLength = claimed;
        std::memset(response.szErrorInfo, 'A', sizeof(response.szErrorInfo));  // no terminator
    });
    // One byte more than the 100 offered, a negative length, and one more than a record can hold.
    for (int length : {101, -1, MAX_COMPUTE_DATA + 1}) {
        SCOPED_TRACE(length);
        claimed = length;
        // Eight bytes more than the capacity passed in. All 108 must still be '-' afterwards,
        // which shows that a refused answer is neither written past the capacity nor copied in
        // part.
        char out[108];
        std::memset(out, '-', sizeof(out));
        int outLength = 100;
        int code = 0;
        char text[COMM_ERROR_INFO_SIZE + 8];
        std::memset(text, '-', sizeof(text));
        char in[4] = {1, 2, 3, 4};
        EXPECT_EQ(m_comm->Compute(1, 1, in, 4, out, &outLength, &code, text), S_FALSE);
        EXPECT_EQ(code, COMM_ERROR_READ);
        EXPECT_EQ(outLength, 0);
        EXPECT_EQ(std::string(out, sizeof(out)), std::string(sizeof(out), '-'));
        // The hall filled its text with 'A', so this also shows that the bridge's own text
        // replaces that of a refused answer.
        EXPECT_EQ(std::string(text), Text(COMM_ERROR_READ));
    }

    // An unterminated text is cut to the buffer, on a whole GBK character.
    claimed = 0;
    Result r = Apply(1, 1);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.text, std::string(COMM_ERROR_INFO_SIZE - 1, 'A'));
    m_hall.SetHandler([](const ComputeRequest&, ComputeResponse& response, int&) {
        std::memset(response.szErrorInfo, 'A', sizeof(response.szErrorInfo));
        std::memcpy(response.szErrorInfo + 510, "信", 2);  // the double-byte character at 510..511
    });
    r = Apply(1, 1);
    // The buffer's last byte belongs to the terminator, so only the first half of the character at
    // 510 would fit. It is dropped whole, which leaves 510 bytes and not 511.
    EXPECT_EQ(r.text, std::string(510, 'A'));
}

// The code in each answer is ten times the request's id, so the 20 for id 2 proves that the second
// caller didn't read what was left of the first answer.
TEST_F(BridgeTest, AShortAnswerFailsAndTheNextCallerGetsItsOwn) {
    StartHall();
    m_hall.SetHandler([](const ComputeRequest& request, ComputeResponse& response, int& size) {
        if (request.iGlobalID == 1) size = 100;  // a cut answer: all zero would read as success
        response.iErrorCode = request.iGlobalID * 10;
    });
    ExpectBridgeFailure(Apply(1, 1), COMM_ERROR_READ);
    Result next = Apply(2, 1);
    EXPECT_EQ(next.hr, S_OK);
    EXPECT_EQ(next.code, 20);
    // Two calls, two requests: the failed one wasn't sent again.
    EXPECT_EQ(m_hall.Requests().size(), 2u);
}

// Uses one bridge object throughout. After the hall stops, the call must notice the dead
// connection and report a connect failure, not a read or write failure; after the restart the same
// object must connect again by itself.
TEST_F(BridgeTest, TheConnectionFollowsTheHall) {
    StartHall();
    EXPECT_EQ(Apply(1, 1).hr, S_OK);
    m_hall.Stop();
    ExpectBridgeFailure(Apply(1, 1), COMM_ERROR_CONNECT);
    StartHall();
    EXPECT_EQ(Apply(1, 1).hr, S_OK);
}

// Checks the order of the three requests and that they share one id. No handler is set, and the
// hall then answers a compute with its own input.
TEST_F(BridgeTest, DirectComputeRunsTheThreeSteps) {
    StartHall();
    Result r = Compute(8, 2, "input bytes", 100, true);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(std::string(r.output.begin(), r.output.end()), "input bytes");
    auto requests = m_hall.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].nRequestType, REQUEST_APPLY);
    EXPECT_EQ(requests[0].iThreadNum, 1);
    EXPECT_EQ(requests[1].nRequestType, REQUEST_COMPUTE);
    EXPECT_EQ(requests[2].nRequestType, REQUEST_RELEASE);
    for (const auto& request : requests) EXPECT_EQ(request.iGlobalID, 8);
}

// Only the compute is given an error, so the release that follows succeeds, and its result must
// not replace 13007 and its text. The outcome is S_FALSE, where a plain Compute would return S_OK
// with the same code.
TEST_F(BridgeTest, DirectComputeKeepsAFailedComputesVerdictAndStillReleases) {
    StartHall();
    m_hall.SetHandler([](const ComputeRequest& request, ComputeResponse& response, int&) {
        if (request.nRequestType == REQUEST_COMPUTE) {
            response.iErrorCode = 13007;
            std::strcpy(response.szErrorInfo, "函数执行失败");
        }
    });
    Result r = Compute(8, 2, "abcd", 100, true);
    EXPECT_EQ(r.hr, S_FALSE);
    EXPECT_EQ(r.code, 13007);
    EXPECT_EQ(r.text, "函数执行失败");
    ASSERT_EQ(m_hall.Requests().size(), 3u);
    EXPECT_EQ(m_hall.Requests()[2].nRequestType, REQUEST_RELEASE);
}

// The handler refuses whatever it gets, so the single recorded request shows that neither a
// compute nor a release follows a refused apply.
TEST_F(BridgeTest, DirectComputeStopsWhenTheApplyIsRefused) {
    StartHall();
    m_hall.SetHandler([](const ComputeRequest&, ComputeResponse& response, int&) { response.iErrorCode = 13001; });
    Result r = Compute(8, 2, "abcd", 100, true);
    EXPECT_EQ(r.hr, S_FALSE);
    EXPECT_EQ(r.code, 13001);
    EXPECT_EQ(m_hall.Requests().size(), 1u);
}

TEST_F(BridgeTest, ConcurrentCallersEachGetTheirOwnAnswer) {
    StartHall();
    m_hall.SetHandler([](const ComputeRequest& request, ComputeResponse& response, int& size) {
        // Waits 0, 200 or 400 microseconds depending on the caller's id, so the exchanges take
        // different times and the callers overlap in changing ways.
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (request.iGlobalID % 3)));
        FakeHall::Echo(request, response, size);
        response.iErrorCode = 0;
    });
    constexpr int kThreads = 8;
    constexpr int kCalls = 25;
    // One counter per thread, so they need no lock; they are read after the threads have been
    // joined.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Even threads share the fixture's object and odd ones create their own, so the
            // exchanges must be kept apart both within one object and between objects.
            ICComm* comm = t % 2 ? CreateBridge() : m_comm;  // other objects share the connection
            for (int i = 0; i < kCalls; ++i) {
                // The text is different for each call, for example "thread 3 call 7", so an answer
                // that went to the wrong caller can't match.
                std::string in = "thread " + std::to_string(t) + " call " + std::to_string(i);
                char out[64];
                int length = sizeof(out);
                int code = -1;
                char text[COMM_ERROR_INFO_SIZE];
                HRESULT hr = comm->Compute(t, 1, in.data(), static_cast<int>(in.size()), out, &length, &code, text);
                if (hr != S_OK || code != 0 || std::string(out, length) != in) ++wrong[t];
            }
            if (comm != m_comm) comm->Release();
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    // 8 threads with 25 calls each make 200 requests; fewer or more would mean a lost or repeated
    // one.
    EXPECT_EQ(m_hall.Requests().size(), static_cast<size_t>(kThreads * kCalls));
}

// An object aggregated into an outer one of the design application.
class Outer final : public IUnknown {
public:
    // Answers IUnknown itself, since the outer object is the identity of the whole, and passes
    // other ids to the inner object's own IUnknown.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return ++refs; }
    // Only counts and never deletes, because the test keeps the object on its stack. The count
    // starts at 1 for the test itself.
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
    IUnknown* inner = nullptr;
};

// COM lets a creator that passes an outer object ask for IUnknown only, as it needs the inner
// object's own one to control its lifetime. Asking for ICComm directly must therefore fail.
TEST_F(BridgeTest, CanBeAggregated) {
    Outer outer;
    // Starts as a non-null value, so the null checked below proves that the failed call cleared
    // it.
    void* refused = &refused;
    EXPECT_EQ(CoCreateInstance(CLSID_CCommunication, &outer, CLSCTX_INPROC_SERVER, IID_ICComm, &refused),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_CCommunication, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    ICComm* comm = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_ICComm, reinterpret_cast<void**>(&comm)), S_OK);
    // The test's own 1 plus the reference held through comm.
    EXPECT_EQ(outer.refs, 2u);  // counted on the outer object
    IUnknown* identity = nullptr;
    ASSERT_EQ(comm->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Asking the inner interface for IUnknown must lead to the outer object, or a client would see
    // two identities.
    EXPECT_EQ(identity, &outer);
    identity->Release();
    int code = 0;
    char text[COMM_ERROR_INFO_SIZE];
    EXPECT_EQ(comm->ApplyResource(1, 1, &code, text), S_FALSE);  // no hall
    EXPECT_EQ(code, COMM_ERROR_CONNECT);
    // Goes before the inner release, since comm points into the inner object. The inner object's
    // own count then falls to 0, which shows that no reference to it was left over.
    comm->Release();
    EXPECT_EQ(outer.inner->Release(), 0u);
}

TEST_F(BridgeTest, ThePipeClientComesFromTheBridgesOwnFolderOnly) {
    StartHall();
    // A copy of the bridge alone in a folder: Pipekit is loaded in this process and lies in the
    // build folder, and still the copy must not use it.
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("velkcomm-alone-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::copy_file(BinFolder() + "VelkComm.so", folder / "VelkComm.so", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, kClassServer, "", (folder / "VelkComm.so").string()));
    ICComm* alone = CreateBridge();
    ASSERT_NE(alone, nullptr);
    int code = 0;
    char text[COMM_ERROR_INFO_SIZE];
    EXPECT_EQ(alone->ApplyResource(1, 1, &code, text), S_FALSE);
    // The hall is running, so the connect code here comes from the missing pipe client library.
    EXPECT_EQ(code, COMM_ERROR_CONNECT);
    alone->Release();
    // Puts the real module's path back for whatever test runs next; the call below then shows that
    // the hall could be reached.
    ASSERT_EQ(RegisterServerModule(BinFolder() + "VelkComm.so"), S_OK);
    EXPECT_EQ(Apply(1, 1).hr, S_OK);  // the registered one reaches the hall
    // Lets COM unload the copy, whose object has been released, before its file is deleted.
    CoFreeUnusedLibraries();
    fs::remove_all(folder);
}

}  // namespace
