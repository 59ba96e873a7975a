/*
 * Pins the byte layout of the compute request and response records and the one-write, one-read
 * exchange that carries them over a pipe. The builder tests read fields back through At at fixed
 * offsets instead of by member name, so a moved or resized field fails even when builder and
 * struct still agree. The exchange tests replace the pipe with ScriptedPipe, which plays back a
 * reply made by Answer and keeps what was sent, the size asked for and the number of closes.
 * Records are allocated on the heap, as each is tens of kilobytes long.
 */
#include "common/ComputeRecords.h"

#include "common/interfaces/NamedPipeEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Puts four bytes together from the lowest up, whatever the host's byte order or the record's
// alignment. FB FF FF FF gives 0xFFFFFFFB, which is -5 after the cast. The top byte is widened to
// unsigned first because shifting a value of 0x80 or more by 24 would not fit a signed int.
std::int32_t At(const void* record, size_t offset)
{
    const auto* p = static_cast<const unsigned char*>(record) + offset;
    return static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

bool AllZero(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

}  // namespace

TEST(ComputeRecords, ConstructedRequestIsZeroWithTypeNone)
{
    auto r = std::make_unique<ComputeRequest>();
    // The type is the one field that does not start at zero: 0 is already the type of an apply
    // request, so a record nobody filled in must not look like one.
    EXPECT_EQ(At(r.get(), 0), 3);
    EXPECT_TRUE(AllZero(reinterpret_cast<const char*>(r.get()) + 4, sizeof(ComputeRequest) - 4));

    auto resp = std::make_unique<ComputeResponse>();
    EXPECT_EQ(At(resp.get(), 61952), 0);
    EXPECT_EQ(At(resp.get(), 61956), 0);
}

// Each builder's column, read back as little-endian bytes at the protocol's offsets.
TEST(ComputeRecords, BuildersFillTheirColumn)
{
    struct Case {
        const char* name;
        void (*build)(ComputeRequest&);
        // Expected values in the order of the record's fields, which lie at offsets 0, 4, 8, 12,
        // 16 and 20; the input data starts at 24.
        std::int32_t type, globalID, funcID, threadNum, inLength, outCapacity;
    };
    const Case cases[] = {
        {"apply", [](ComputeRequest& r) { r.InitApplyRequest(-5, 8); }, 0, -5, 0, 8, 0, 0},
        {"compute", [](ComputeRequest& r) {
             // The capacity is passed by address but stored by value: this local is gone when the
             // record is checked, and offset 20 must still hold 4096.
             const int cap = 4096;
             ASSERT_TRUE(r.InitComputeRequest(77, 12, 4, "\x01\x02\x03\x04", &cap));
         }, 1, 77, 12, 1, 4, 4096},
        {"release", [](ComputeRequest& r) { r.InitReleaseRequest(0x12345678); }, 2, 0x12345678, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = std::make_unique<ComputeRequest>();
        // A failed ASSERT inside a builder lambda leaves only the lambda, so the field checks
        // below still run and show what was filled in.
        c.build(*r);
        EXPECT_EQ(At(r.get(), 0), c.type);
        EXPECT_EQ(At(r.get(), 4), c.globalID);
        EXPECT_EQ(At(r.get(), 8), c.funcID);
        EXPECT_EQ(At(r.get(), 12), c.threadNum);
        EXPECT_EQ(At(r.get(), 16), c.inLength);
        EXPECT_EQ(At(r.get(), 20), c.outCapacity);
        const auto* bytes = reinterpret_cast<const unsigned char*>(r.get());
        const size_t used = static_cast<size_t>(c.inLength);
        for (size_t i = 0; i < used; ++i)
            EXPECT_EQ(bytes[24 + i], i + 1);
        // The rest of the data area must be zero. With 4 input bytes this covers MAX_COMPUTE_DATA
        // - 4 bytes from offset 28; with none it covers the whole area from 24.
        EXPECT_TRUE(AllZero(reinterpret_cast<const char*>(bytes) + 24 + used, MAX_COMPUTE_DATA - used));
    }
}

TEST(ComputeRecords, ComputeInputBounds)
{
    auto r = std::make_unique<ComputeRequest>();
    const int cap = 10;
    // One byte longer than the limit, so the oversized call below has real memory behind it and is
    // refused for its length alone.
    std::vector<char> full(MAX_COMPUTE_DATA + 1, '\x5A');
    ASSERT_TRUE(r->InitComputeRequest(1, 2, MAX_COMPUTE_DATA, full.data(), &cap));
    EXPECT_EQ(r->iInLength, MAX_COMPUTE_DATA);
    EXPECT_EQ(std::memcmp(r->InArray, full.data(), MAX_COMPUTE_DATA), 0);

    // Refused builds leave the record as it was.
    auto before = std::make_unique<ComputeRequest>(*r);
    // The refused calls pass 9 and 9 where the record holds 1 and 2, so even a builder that wrote
    // the ids before checking its arguments would change the bytes compared below.
    EXPECT_FALSE(r->InitComputeRequest(9, 9, MAX_COMPUTE_DATA + 1, full.data(), &cap));
    EXPECT_FALSE(r->InitComputeRequest(9, 9, -1, full.data(), &cap));
    EXPECT_FALSE(r->InitComputeRequest(9, 9, 4, nullptr, &cap));
    EXPECT_FALSE(r->InitComputeRequest(9, 9, 4, full.data(), nullptr));
    EXPECT_EQ(std::memcmp(r.get(), before.get(), sizeof(ComputeRequest)), 0);

    // A null input is accepted when the length is 0, while the same null with length 4 was refused
    // above.
    ASSERT_TRUE(r->InitComputeRequest(9, 9, 0, nullptr, &cap));
    EXPECT_EQ(r->iInLength, 0);
}

namespace {

// A scripted client end: records what is written, answers each read with the next reply.
class ScriptedPipe final : public INamedPipeClientEngine {
public:
    bool writeOk = true;
    bool readOk = true;
    // Read copies from the start of reply and does not use it up, so a second Read would get the
    // same bytes again.
    std::vector<char> reply;
    std::vector<char> written;
    DWORD readSize = 0;
    int closes = 0;

    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    bool Connect(const char*) override { return true; }
    void Close() override { ++closes; }
    bool Read(void* buffer, DWORD size, DWORD* bytesRead, void*) override
    {
        // Noted before the failure check, so the size asked for is known even when the read is
        // scripted to fail.
        readSize = size;
        if (!readOk)
            return false;
        // Gives at most what was asked for. A reply longer than the response can therefore be told
        // from a right one only if the caller asks for more than sizeof(ComputeResponse).
        const size_t n = std::min<size_t>(size, reply.size());
        if (n > 0)
            std::memcpy(buffer, reply.data(), n);
        *bytesRead = static_cast<DWORD>(n);
        return true;
    }
    bool Write(const void* buffer, DWORD size, DWORD* bytesWritten, void*) override
    {
        if (!writeOk)
            return false;
        // Replaces what an earlier Write left, so a record sent in two pieces would end with a
        // size other than sizeof(ComputeRequest).
        written.assign(static_cast<const char*>(buffer), static_cast<const char*>(buffer) + size);
        *bytesWritten = size;
        return true;
    }
    bool IsConnected() override { return true; }
    bool SetMode(DWORD, DWORD) override { return true; }
};

std::vector<char> Answer(size_t size, int errorCode)
{
    // A non-zero fill, so bytes copied into a zeroed response can be seen. The error code is put
    // in only when the whole response fits, because a shorter buffer may end before offset 61956.
    std::vector<char> a(size, '\x11');
    if (size >= sizeof(ComputeResponse))
        std::memcpy(a.data() + 61956, &errorCode, 4);
    return a;
}

}  // namespace

TEST(ComputeRecords, ExchangeWritesOneRecordAndReadsOneAnswer)
{
    auto request = std::make_unique<ComputeRequest>();
    request->InitApplyRequest(3, 2);
    auto response = std::make_unique<ComputeResponse>();

    ScriptedPipe pipe;
    pipe.reply = Answer(sizeof(ComputeResponse), 13007);
    ASSERT_EQ(ExchangeComputeRecords(&pipe, *request, *response), COMPUTE_EXCHANGE_OK);
    ASSERT_EQ(pipe.written.size(), sizeof(ComputeRequest));
    EXPECT_EQ(std::memcmp(pipe.written.data(), request.get(), sizeof(ComputeRequest)), 0);
    EXPECT_EQ(pipe.readSize, 62464u);
    EXPECT_EQ(response->iErrorCode, 13007);
    EXPECT_EQ(response->OutArray[0], '\x11');
    EXPECT_EQ(pipe.closes, 0);
}

// Every failure closes the connection and leaves the caller's response as it was: a short or
// long answer is no answer.
TEST(ComputeRecords, ExchangeFailures)
{
    struct Case {
        const char* name;
        bool writeOk, readOk;
        size_t replySize;
        int expected;
    };
    const Case cases[] = {
        {"write fails", false, true, sizeof(ComputeResponse), COMPUTE_EXCHANGE_WRITE_FAILED},
        {"read fails", true, false, 0, COMPUTE_EXCHANGE_READ_FAILED},
        {"empty answer", true, true, 0, COMPUTE_EXCHANGE_READ_FAILED},
        {"short answer", true, true, sizeof(ComputeResponse) - 1, COMPUTE_EXCHANGE_READ_FAILED},
        {"long answer", true, true, sizeof(ComputeResponse) + 1, COMPUTE_EXCHANGE_READ_FAILED},
    };
    auto request = std::make_unique<ComputeRequest>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto response = std::make_unique<ComputeResponse>();
        // A mark that no scripted reply carries: the long answer holds error code 0 and fill bytes
        // elsewhere, so copying it too early would change this 42 or the zero iOutLength.
        response->iErrorCode = 42;
        ScriptedPipe pipe;
        pipe.writeOk = c.writeOk;
        pipe.readOk = c.readOk;
        pipe.reply = Answer(c.replySize, 0);
        EXPECT_EQ(ExchangeComputeRecords(&pipe, *request, *response), c.expected);
        EXPECT_EQ(pipe.closes, 1);
        EXPECT_EQ(response->iErrorCode, 42);
        EXPECT_EQ(response->iOutLength, 0);
    }
    auto response = std::make_unique<ComputeResponse>();
    // Without a pipe nothing can be sent, so the result is the same as for a failed write.
    EXPECT_EQ(ExchangeComputeRecords(nullptr, *request, *response), COMPUTE_EXCHANGE_WRITE_FAILED);
}
