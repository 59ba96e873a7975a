#pragma once
// The hall's side of the pipe for the bridge's tests: Pipekit's real pipe server with a sink
// whose answers each test chooses. The default answer echoes a compute's input as its output.

#include "common/ComputeRecords.h"
#include "common/TempldateHelper.h"
#include "common/interfaces/NamedPipeEngine.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class FakeHall : public IDataProcessSink {
public:
    // request, the response (zeroed) and the size to send back (sizeof(ComputeResponse) preset).
    using Handler = std::function<void(const ComputeRequest&, ComputeResponse&, int& responseSize)>;

    FakeHall();
    ~FakeHall();

    // Loads Pipekit from VELK_BIN_DIR and serves the pipe. False with the loader's text in error.
    bool Start(std::string* error = nullptr);
    void Stop();

    void SetHandler(Handler handler);
    // Headers of the requests received so far (InArray is kept too).
    std::vector<ComputeRequest> Requests();
    int ClientCount();

    bool IsValid() override { return true; }
    bool Release() override { return true; }  // owned by the test
    void* QueryInterface(const GUID& iid, DWORD version) override;
    int ProcessData(const void* request, int requestSize, void* response, int* responseSize) override;

    static void Echo(const ComputeRequest& request, ComputeResponse& response, int& responseSize);

private:
    CTempldateHelper<INamedPipeServerEngine> m_server;
    std::mutex m_lock;
    Handler m_handler = Echo;
    std::vector<ComputeRequest> m_requests;
};

// The folder the programs and modules are built into, ending with '/'.
std::string BinFolder();
