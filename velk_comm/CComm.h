#pragma once
// The compute bridge object (class CCommunication). It keeps no state: every call becomes one
// request record written to the hall's pipe and one answer read back, under the module's
// exchange lock, on the one pipe connection that all objects of the process share.

#include "common/ComputeRecords.h"
#include "velk_comm/ICComm.h"

class CCComm : public ICComm {
public:
    void* FindInterface(REFIID iid);

    HRESULT ApplyResource(int iGlobalID, int iThreadNum, int* pErrorCode, char* pErrorInfo) override;
    HRESULT Compute(int iGlobalID, int iFuncID, char* pInArray, int iInLength, char* pOutArray, int* pOutLength,
                    int* pErrorCode, char* pErrorInfo) override;
    HRESULT ReleaseResource(int iGlobalID, int* pErrorCode, char* pErrorInfo) override;
    HRESULT DirectCompute(int iGlobalID, int iFuncID, char* pInArray, int iInLength, char* pOutArray,
                          int* pOutLength, int* pErrorCode, char* pErrorInfo) override;

protected:
    ~CCComm() = default;

private:
    HRESULT CommonCompute(int iGlobalID, int iFuncID, char* pInArray, int iInLength, char* pOutArray,
                          int* pOutLength, int* pErrorCode, char* pErrorInfo);
    // Apply and release: the same steps around their own request.
    HRESULT SimpleRequest(const ComputeRequest& request, int* pErrorCode, char* pErrorInfo);
    // Makes sure the shared connection is open. Call under the exchange lock.
    bool ConnetVelkP(int* code, char* text);
    // One exchange on the shared connection. Call under the exchange lock.
    bool SendServerAndGet(const ComputeRequest& request, ComputeResponse& response, int* code, char* text);
};
