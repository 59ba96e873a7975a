/*
 * Checks the arguments that arrive at the library's edge and passes the work to the compute
 * handlers and session operations. Those calls sit in try blocks, so an exception becomes a result
 * code instead of leaving the library. They take the library lock themselves, whereas the address
 * methods take it here because they touch the shared list and binding directly.
 */
#include "session_gateway/DataProcessEngine.h"

#include "common/ComputeRecords.h"
#include "session_gateway/ComputeOperations.h"
#include "session_gateway/SessionGatewayState.h"
#include "session_gateway/SessionOperations.h"

#include <cstring>

namespace {
bool NotNull(const void* object) { return object != nullptr; }
}  // namespace

bool CDataProcessEngine::IsValid() { return NotNull(this); }

// There is no reference count: the first call destroys the object, which must have come from new,
// and every interface pointer obtained from it becomes invalid.
bool CDataProcessEngine::Release() {
    if (IsValid())
        delete this;
    return true;
}

// Each cast picks the base part that belongs to the interface before it turns into void*. The
// caller must therefore cast the result back to exactly the interface asked for.
void* CDataProcessEngine::QueryInterface(const GUID& iid, DWORD version) {
    if (InterfaceMatches(iid, version, IID_IDataProcessSink, VER_IDataProcessSink))
        return static_cast<IDataProcessSink*>(this);
    if (InterfaceMatches(iid, version, IID_ILogonServiceRequest, VER_ILogonServiceRequest))
        return static_cast<ILogonServiceRequest*>(this);
    if (InterfaceMatches(iid, version, IID_IPlazaFunctionGroup, VER_IPlazaFunctionGroup))
        return static_cast<IPlazaFunctionGroup*>(this);
    // Going by way of IDataProcessSink gives the same IUnknownEx pointer on each request.
    if (InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx))
        return static_cast<IUnknownEx*>(static_cast<IDataProcessSink*>(this));
    return nullptr;
}

// The response buffer must hold a whole ComputeResponse; *responseSize is only written, not read
// as a capacity. It gets the full size even when the request fails, so the caller can read the
// error: a refused prepareRun returns 2 with iErrorCode and szErrorInfo filled in. Only a wrong
// request size sets it to 0.
int CDataProcessEngine::ProcessData(const void* request, int requestSize, void* response, int* responseSize) {
    if (!request || requestSize == 0)
        return 0;
    if (!response || !responseSize)
        return PROCESS_BAD_SIZE;
    *responseSize = sizeof(ComputeResponse);
    if (requestSize != static_cast<int>(sizeof(ComputeRequest))) {
        *responseSize = 0;
        return PROCESS_BAD_SIZE;
    }
    try {
        // The record arrives as bytes from the pipe: copy it into an aligned record before reading.
        ComputeRequest record;
        std::memcpy(static_cast<void*>(&record), request, sizeof record);
        ComputeResponse& answer = *static_cast<ComputeResponse*>(response);
        // The handlers rely on a zeroed response, and an unknown request type returns 0 with the
        // record left like this.
        std::memset(static_cast<void*>(&answer), 0, sizeof answer);
        switch (record.nRequestType) {
            case REQUEST_APPLY:
                return HandlePrepareRun(record, answer) ? 0 : PROCESS_APPLY_FAILED;
            case REQUEST_COMPUTE:
                return HandleRun(record, answer) ? 0 : PROCESS_COMPUTE_FAILED;
            case REQUEST_RELEASE:
                return HandleFinishRun(record, answer) ? 0 : PROCESS_RELEASE_FAILED;
            default:
                return 0;
        }
    } catch (...) {
        // An exception gives this code whatever the request type was.
        return PROCESS_COMPUTE_FAILED;
    }
}

// A null account or password is sent on as an empty string, and an exception counts as no answer.
int CDataProcessEngine::Logon(const char* account, const char* password) {
    try {
        return SessionLogin(account ? account : "", password ? password : "");
    } catch (...) {
        return SGW_LOGIN_NO_ANSWER;
    }
}

int CDataProcessEngine::Logout() {
    try {
        return SessionLogout();
    } catch (...) {
        return SGW_LOGOUT_NO_ANSWER;
    }
}

int CDataProcessEngine::SendHeartbeat() {
    try {
        return SessionHeartbeat();
    } catch (...) {
        return SGW_HEARTBEAT_NO_ANSWER;
    }
}

int CDataProcessEngine::QueryLoginState(const char* endpoint) {
    if (!endpoint)
        return SGW_STATE_NO_ENDPOINT;
    try {
        return SessionLoginState(endpoint);
    } catch (...) {
        return SGW_STATE_NO_ANSWER;
    }
}

// The return value merely echoes the argument and does not show that the address was taken.
// GetCurrentServiceIndex keeps reporting the former index.
int CDataProcessEngine::SelectServiceAddress(int index) {
    CriticalSectionLock lock(g_csSessionLock);
    if (g_pServiceBinding)
        g_pServiceBinding->SelectAddress(index);
    return index;
}

int CDataProcessEngine::GetServiceAddressCount() {
    CriticalSectionLock lock(g_csSessionLock);
    return ServiceAddresses().Count();
}

// Hands out a pointer into the list itself, good only while that entry stays unchanged. An index
// out of range leaves *out as it was.
char** CDataProcessEngine::GetServiceAddress(int index, char** out) {
    CriticalSectionLock lock(g_csSessionLock);
    if (out && index >= 0 && index < ServiceAddresses().Count())
        *out = ServiceAddresses().addresses[index].data();
    return out;
}

int CDataProcessEngine::GetCurrentServiceIndex() {
    CriticalSectionLock lock(g_csSessionLock);
    return ServiceAddresses().index;
}
