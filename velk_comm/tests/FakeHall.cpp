/*
 * Serves the pipe through a loaded server engine and passes each request of the right size to a
 * handler the test can swap. Start creates the engine once, makes this object its sink and starts
 * it; requests then arrive in ProcessData, which records them and calls the handler. One mutex
 * guards the handler and the recorded requests, so a test may use both while requests arrive.
 */
#include "velk_comm/tests/FakeHall.h"

#include <cstdlib>
#include <cstring>

std::string BinFolder() {
    const char* dir = std::getenv("VELK_BIN_DIR");
    std::string folder = dir ? dir : "";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

FakeHall::FakeHall()
    : m_server("CreateNamedPipeServer", "Pipekit.so", IID_INamedPipeServerEngine, VER_INamedPipeServerEngine) {}

// Must stop first: the handler, the requests and the mutex are destroyed before m_server, whose
// engine calls into them.
FakeHall::~FakeHall() { Stop(); }

bool FakeHall::Start(std::string* error) {
    // The engine outlives Stop, so a later Start skips loading and keeps the sink.
    if (!m_server.m_pInterface) {
        m_server.SetModulePath(BinFolder().c_str());
        if (!m_server.CreateInstance()) {
            if (error) *error = m_server.m_szErrorText;
            return false;
        }
        m_server->SetSink(this);
    }
    if (!m_server->Start(0)) {
        if (error) *error = "the pipe server did not start";
        return false;
    }
    return true;
}

void FakeHall::Stop() {
    if (m_server.m_pInterface) m_server->Stop();
}

void FakeHall::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_handler = std::move(handler);
}

std::vector<ComputeRequest> FakeHall::Requests() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

int FakeHall::ClientCount() { return m_server.m_pInterface ? m_server->GetClientCount() : 0; }

void* FakeHall::QueryInterface(const GUID& iid, DWORD version) {
    if (InterfaceMatches(iid, version, IID_IDataProcessSink, VER_IDataProcessSink) ||
        InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx))
        return static_cast<IDataProcessSink*>(this);
    return nullptr;
}

int FakeHall::ProcessData(const void* request, int requestSize, void* response, int* responseSize) {
    if (!request || requestSize == 0) return 0;
    *responseSize = static_cast<int>(sizeof(ComputeResponse));
    if (requestSize != static_cast<int>(sizeof(ComputeRequest))) {
        *responseSize = 0;
        return 1;
    }
    std::memset(response, 0, sizeof(ComputeResponse));
    const auto& record = *static_cast<const ComputeRequest*>(request);
    // Copied under the lock but called outside it, so a handler may itself call SetHandler or
    // Requests without deadlock.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.push_back(record);
        handler = m_handler;
    }
    handler(record, *static_cast<ComputeResponse*>(response), *responseSize);
    return 0;
}

void FakeHall::Echo(const ComputeRequest& request, ComputeResponse& response, int&) {
    if (request.nRequestType != REQUEST_COMPUTE) return;
    int length = request.iInLength;
    if (length > request.iOutCapacity) length = request.iOutCapacity;
    // Applied last, so a negative capacity also ends as 0: input 10 with capacity 4 copies 4, with
    // capacity -1 none.
    if (length < 0) length = 0;
    std::memcpy(response.OutArray, request.InArray, length);
    response.iOutLength = length;
}
