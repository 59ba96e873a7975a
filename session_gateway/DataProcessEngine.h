#pragma once
// The engine behind CreateDataProcessEngine: a thin front over the library's state. It holds
// nothing itself; every engine object acts on the one binding, address list and user state.

#include "common/interfaces/DataProcessEngine.h"

class CDataProcessEngine : public IDataProcessSink, public ILogonServiceRequest, public IPlazaFunctionGroup {
public:
    CDataProcessEngine() = default;
    virtual ~CDataProcessEngine() = default;

    bool IsValid() override;
    bool Release() override;
    void* QueryInterface(const GUID& iid, DWORD version) override;

    int ProcessData(const void* request, int requestSize, void* response, int* responseSize) override;

    int Logon(const char* account, const char* password) override;
    int Logout() override;

    int SendHeartbeat() override;
    int QueryLoginState(const char* endpoint) override;
    int SelectServiceAddress(int index) override;
    int GetServiceAddressCount() override;
    char** GetServiceAddress(int index, char** out) override;
    int GetCurrentServiceIndex() override;
};

// Results of ProcessData that name the failed step.
inline constexpr int PROCESS_BAD_SIZE = 1;
inline constexpr int PROCESS_APPLY_FAILED = 2;
inline constexpr int PROCESS_COMPUTE_FAILED = 3;
inline constexpr int PROCESS_RELEASE_FAILED = 4;
