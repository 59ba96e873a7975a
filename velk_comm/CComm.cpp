#include "velk_comm/CComm.h"

#include "velk_comm/BridgeCodes.h"
#include "velk_comm/DebugOutput.h"
#include "velk_comm/VelkCommModule.h"

#include <cstring>

namespace {

// Copies a GBK text into the caller's 512-byte buffer: the source is read no further than its
// own 512 bytes, and a cut never splits a double-byte character.
void CopyErrorText(char* dest, const char* source) {
    if (!dest) return;
    size_t length = source ? strnlen(source, COMM_ERROR_INFO_SIZE) : 0;
    if (length > COMM_ERROR_INFO_SIZE - 1) {
        size_t whole = 0;
        for (size_t i = 0; i < COMM_ERROR_INFO_SIZE - 1;) {
            size_t width = static_cast<unsigned char>(source[i]) >= 0x81 ? 2 : 1;
            if (i + width > COMM_ERROR_INFO_SIZE - 1) break;
            i += width;
            whole = i;
        }
        length = whole;
    }
    if (length) std::memcpy(dest, source, length);
    dest[length] = 0;
}

void SetBridgeError(int code, int* pErrorCode, char* pErrorInfo) {
    if (pErrorCode) *pErrorCode = code;
    CopyErrorText(pErrorInfo, GetBridgeErrorText(code));
}

}  // namespace

void* CCComm::FindInterface(REFIID iid) {
    if (iid == IID_IUnknown || iid == IID_ICComm) return static_cast<ICComm*>(this);
    return nullptr;
}

bool CCComm::ConnetVelkP(int* code, char* text) {
    DebugOutput("ConnetVelkP call");
    INamedPipeClientEngine* pipe = g_NamedPipeClientHelper.m_pInterface;
    if (!pipe) {
        SetBridgeError(COMM_ERROR_CONNECT, code, text);
        return false;
    }
    if (pipe->IsConnected()) return true;
    if (!pipe->Connect(VELK_PIPE_NAME)) {
        SetBridgeError(COMM_ERROR_CONNECT, code, text);
        return false;
    }
    if (!pipe->SetMode(0, 1)) {
        pipe->Close();  // so the next call starts with a fresh connect
        SetBridgeError(COMM_ERROR_SET_MODE, code, text);
        return false;
    }
    return true;
}

bool CCComm::SendServerAndGet(const ComputeRequest& request, ComputeResponse& response, int* code, char* text) {
    DebugOutput("SendServerAndGet call");
    // The exchange accepts exactly one whole answer and closes the connection after any failure,
    // so a late answer can never be read by the next caller.
    int result = ExchangeComputeRecords(g_NamedPipeClientHelper.m_pInterface, request, response);
    if (result == COMPUTE_EXCHANGE_WRITE_FAILED) {
        DebugOutput("向管道写入数据失败");
        SetBridgeError(COMM_ERROR_WRITE, code, text);
        return false;
    }
    DebugOutput("从管道读取数据");
    if (result != COMPUTE_EXCHANGE_OK) {
        DebugOutput("从管道读取数据失败");
        SetBridgeError(COMM_ERROR_READ, code, text);
        return false;
    }
    DebugOutput("正常返回");
    return true;
}

HRESULT CCComm::SimpleRequest(const ComputeRequest& request, int* pErrorCode, char* pErrorInfo) {
    if (!pErrorCode || !pErrorInfo) {
        SetBridgeError(COMM_ERROR_NULL_POINTER, pErrorCode, pErrorInfo);
        return S_FALSE;
    }
    ComputeResponse response;
    {
        CriticalSectionLock lock(g_ExchangeLock);
        if (!ConnetVelkP(pErrorCode, pErrorInfo)) return S_FALSE;
        if (!SendServerAndGet(request, response, pErrorCode, pErrorInfo)) return S_FALSE;
    }
    CopyErrorText(pErrorInfo, response.szErrorInfo);
    *pErrorCode = response.iErrorCode;
    return S_OK;
}

HRESULT CCComm::ApplyResource(int iGlobalID, int iThreadNum, int* pErrorCode, char* pErrorInfo) {
    DebugOutput("ApplyResource call");
    ComputeRequest request;
    request.InitApplyRequest(iGlobalID, iThreadNum);
    return SimpleRequest(request, pErrorCode, pErrorInfo);
}

HRESULT CCComm::ReleaseResource(int iGlobalID, int* pErrorCode, char* pErrorInfo) {
    DebugOutput("ReleaseResource call");
    ComputeRequest request;
    request.InitReleaseRequest(iGlobalID);
    return SimpleRequest(request, pErrorCode, pErrorInfo);
}

HRESULT CCComm::Compute(int iGlobalID, int iFuncID, char* pInArray, int iInLength, char* pOutArray, int* pOutLength,
                        int* pErrorCode, char* pErrorInfo) {
    DebugOutput("Compute call");
    return CommonCompute(iGlobalID, iFuncID, pInArray, iInLength, pOutArray, pOutLength, pErrorCode, pErrorInfo);
}

HRESULT CCComm::CommonCompute(int iGlobalID, int iFuncID, char* pInArray, int iInLength, char* pOutArray,
                              int* pOutLength, int* pErrorCode, char* pErrorInfo) {
    DebugOutput("CommonCompute call");
    if (!pInArray || !pOutArray || !pOutLength || !pErrorCode || !pErrorInfo) {
        SetBridgeError(COMM_ERROR_NULL_POINTER, pErrorCode, pErrorInfo);
        return S_FALSE;
    }
    const int capacity = *pOutLength;
    ComputeRequest request;
    ComputeResponse response;
    {
        CriticalSectionLock lock(g_ExchangeLock);
        if (!ConnetVelkP(pErrorCode, pErrorInfo)) return S_FALSE;
        if (iInLength > MAX_COMPUTE_DATA) {
            SetBridgeError(COMM_ERROR_TOO_LONG, pErrorCode, pErrorInfo);
            return S_FALSE;
        }
        if (iInLength < 4) {
            SetBridgeError(COMM_ERROR_TOO_SHORT, pErrorCode, pErrorInfo);
            return S_FALSE;
        }
        // A negative capacity describes no buffer at all.
        if (capacity < 0) {
            SetBridgeError(COMM_ERROR_NULL_POINTER, pErrorCode, pErrorInfo);
            return S_FALSE;
        }
        // No answer can carry more than one record's data area, so a larger buffer asks for that.
        const int asked = capacity < MAX_COMPUTE_DATA ? capacity : MAX_COMPUTE_DATA;
        if (!request.InitComputeRequest(iGlobalID, iFuncID, iInLength, pInArray, &asked)) {
            SetBridgeError(COMM_ERROR_TOO_SHORT, pErrorCode, pErrorInfo);
            return S_FALSE;
        }
        if (!SendServerAndGet(request, response, pErrorCode, pErrorInfo)) return S_FALSE;
    }
    // An answer that claims more output than its record holds, or than the caller's buffer
    // takes, is refused whole: cutting it would hand out a wrong result as a success.
    if (response.iOutLength < 0 || response.iOutLength > MAX_COMPUTE_DATA || response.iOutLength > capacity) {
        *pOutLength = 0;
        SetBridgeError(COMM_ERROR_READ, pErrorCode, pErrorInfo);
        return S_FALSE;
    }
    *pErrorCode = response.iErrorCode;
    CopyErrorText(pErrorInfo, response.szErrorInfo);
    *pOutLength = response.iOutLength;
    if (response.iOutLength > 0) std::memcpy(pOutArray, response.OutArray, response.iOutLength);
    return S_OK;
}

HRESULT CCComm::DirectCompute(int iGlobalID, int iFuncID, char* pInArray, int iInLength, char* pOutArray,
                              int* pOutLength, int* pErrorCode, char* pErrorInfo) {
    DebugOutput("DirectCompute call");
    // The codes decide, not the results; each step takes the exchange lock on its own.
    ApplyResource(iGlobalID, 1, pErrorCode, pErrorInfo);
    if (!pErrorCode || !pErrorInfo) return S_FALSE;
    if (*pErrorCode != 0) return S_FALSE;

    Compute(iGlobalID, iFuncID, pInArray, iInLength, pOutArray, pOutLength, pErrorCode, pErrorInfo);
    if (*pErrorCode != 0) {
        // The caller keeps the failed compute's code and text.
        int releaseCode = 0;
        char releaseText[COMM_ERROR_INFO_SIZE] = {};
        ReleaseResource(iGlobalID, &releaseCode, releaseText);
        return S_FALSE;
    }
    ReleaseResource(iGlobalID, pErrorCode, pErrorInfo);
    return *pErrorCode == 0 ? S_OK : S_FALSE;
}
