#pragma once
// The two fixed-size records of one calculation on the hall's pipe. Their sizes and offsets are
// the protocol: 32-bit little-endian integers, no padding, no header.

#include <bit>
#include <cstddef>
#include <cstdint>

struct INamedPipeClientEngine;

inline constexpr int MAX_COMPUTE_DATA = 61440;

enum ComputeRequestType : std::int32_t {
    REQUEST_APPLY = 0,
    REQUEST_COMPUTE = 1,
    REQUEST_RELEASE = 2,
    REQUEST_NONE = 3,  // a newly constructed record; never sent
};

struct ComputeRequest {
    std::int32_t nRequestType;
    std::int32_t iGlobalID;
    std::int32_t iFuncID;
    std::int32_t iThreadNum;
    std::int32_t iInLength;
    std::int32_t iOutCapacity;
    char InArray[MAX_COMPUTE_DATA];

    // All zero, nRequestType = REQUEST_NONE.
    ComputeRequest();

    void InitApplyRequest(int globalID, int threadNum);
    // Copies inLength bytes of input and takes *pOutLength as the output capacity. False, and
    // the record unchanged, when inLength is outside 0..MAX_COMPUTE_DATA, input is null with
    // inLength > 0, or pOutLength is null.
    bool InitComputeRequest(int globalID, int funcID, int inLength, const void* input, const int* pOutLength);
    void InitReleaseRequest(int globalID);
};

struct ComputeResponse {
    char OutArray[MAX_COMPUTE_DATA];
    char szErrorInfo[512];
    std::int32_t iOutLength;
    std::int32_t iErrorCode;

    // iOutLength = iErrorCode = 0; the rest is left as it is (the exchange replaces it whole).
    ComputeResponse();
};

static_assert(std::endian::native == std::endian::little, "the records are little-endian");
static_assert(sizeof(ComputeRequest) == 61464);
static_assert(offsetof(ComputeRequest, nRequestType) == 0);
static_assert(offsetof(ComputeRequest, iGlobalID) == 4);
static_assert(offsetof(ComputeRequest, iFuncID) == 8);
static_assert(offsetof(ComputeRequest, iThreadNum) == 12);
static_assert(offsetof(ComputeRequest, iInLength) == 16);
static_assert(offsetof(ComputeRequest, iOutCapacity) == 20);
static_assert(offsetof(ComputeRequest, InArray) == 24);
static_assert(sizeof(ComputeResponse) == 61960);
static_assert(offsetof(ComputeResponse, OutArray) == 0);
static_assert(offsetof(ComputeResponse, szErrorInfo) == 61440);
static_assert(offsetof(ComputeResponse, iOutLength) == 61952);
static_assert(offsetof(ComputeResponse, iErrorCode) == 61956);

// Read buffer of one exchange: room for more than a response, so a longer message is seen.
inline constexpr unsigned COMPUTE_READ_BUFFER = 62464;

// Results of ExchangeComputeRecords (the bridge's codes for these failures).
inline constexpr int COMPUTE_EXCHANGE_OK = 0;
inline constexpr int COMPUTE_EXCHANGE_WRITE_FAILED = 12004;
inline constexpr int COMPUTE_EXCHANGE_READ_FAILED = 12005;

// One exchange on a connected pipe client: the whole request in one write, one read of the
// answer. The answer must be exactly one response record; anything shorter or longer is a read
// failure. After a failure the connection is closed, so a late answer never reaches the next
// exchange, and the response is left as it was. A null pipe is a write failure.
int ExchangeComputeRecords(INamedPipeClientEngine* pipe, const ComputeRequest& request, ComputeResponse& response);
