/*
 * Fills calculation requests and carries one request and its answer over a pipe. A caller
 * constructs a record, prepares it with one of the Init methods and hands it to
 * ExchangeComputeRecords, which sends the full record however little input it holds.
 */
#include "common/ComputeRecords.h"

#include "common/interfaces/NamedPipeEngine.h"

#include <cstring>
#include <memory>

ComputeRequest::ComputeRequest()
{
    // Clears the input array too, so unused bytes go out as zeros. The type is set afterwards
    // because REQUEST_NONE is 3, not 0.
    std::memset(this, 0, sizeof(*this));
    nRequestType = REQUEST_NONE;
}

void ComputeRequest::InitApplyRequest(int globalID, int threadNum)
{
    nRequestType = REQUEST_APPLY;
    iGlobalID = globalID;
    iThreadNum = threadNum;
    iInLength = 0;
    iOutCapacity = 0;
}

bool ComputeRequest::InitComputeRequest(int globalID, int funcID, int inLength, const void* input,
                                        const int* pOutLength)
{
    // Checked before the first assignment, so a refused call changes nothing. 61,440 bytes just
    // fill InArray; one more would run past it.
    if (inLength < 0 || inLength > MAX_COMPUTE_DATA || (inLength > 0 && !input) || !pOutLength)
        return false;
    nRequestType = REQUEST_COMPUTE;
    iGlobalID = globalID;
    iFuncID = funcID;
    iThreadNum = 1;
    iInLength = inLength;
    iOutCapacity = *pOutLength;
    // Input may be null when the length is 0, and memcpy must not be given a null pointer.
    if (inLength > 0)
        std::memcpy(InArray, input, static_cast<size_t>(inLength));
    return true;
}

void ComputeRequest::InitReleaseRequest(int globalID)
{
    nRequestType = REQUEST_RELEASE;
    iGlobalID = globalID;
    iFuncID = 0;
    iThreadNum = 0;
    iInLength = 0;
    iOutCapacity = 0;
}

ComputeResponse::ComputeResponse() : iOutLength(0), iErrorCode(0) {}

int ExchangeComputeRecords(INamedPipeClientEngine* pipe, const ComputeRequest& request, ComputeResponse& response)
{
    if (!pipe)
        return COMPUTE_EXCHANGE_WRITE_FAILED;
    DWORD written = 0;
    if (!pipe->Write(&request, sizeof(request), &written, nullptr) || written != sizeof(request)) {
        pipe->Close();
        return COMPUTE_EXCHANGE_WRITE_FAILED;
    }
    // Only a whole answer is copied, so the buffer needs no clearing.
    auto buffer = std::make_unique_for_overwrite<char[]>(COMPUTE_READ_BUFFER);
    DWORD read = 0;
    // A 62,000-byte message fits the buffer and is refused because its count is not 61,960.
    if (!pipe->Read(buffer.get(), COMPUTE_READ_BUFFER, &read, nullptr) || read != sizeof(response)) {
        pipe->Close();
        return COMPUTE_EXCHANGE_READ_FAILED;
    }
    std::memcpy(&response, buffer.get(), sizeof(response));
    return COMPUTE_EXCHANGE_OK;
}
