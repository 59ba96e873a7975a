#pragma once
// Loads the real Pipekit.so and gives the tests sinks with known answers.

#include "common/ComputeRecords.h"
#include "common/interfaces/NamedPipeEngine.h"
#include "kits/pipekit/PipeSocket.h"
#include "platform/Module.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class PipekitModule {
public:
    static PipekitModule& Get()
    {
        static PipekitModule module;
        return module;
    }
    INamedPipeServerEngine* NewServer()
    {
        return static_cast<INamedPipeServerEngine*>(
            createServer ? createServer(&IID_INamedPipeServerEngine, VER_INamedPipeServerEngine) : nullptr);
    }
    INamedPipeClientEngine* NewClient()
    {
        return static_cast<INamedPipeClientEngine*>(
            createClient ? createClient(&IID_INamedPipeClientEngine, VER_INamedPipeClientEngine) : nullptr);
    }
    ComponentCreateFunction createServer = nullptr;
    ComponentCreateFunction createClient = nullptr;

private:
    PipekitModule()
    {
        const std::string path = GetEnvironmentVariable("VELK_BIN_DIR") + "/Pipekit.so";
        ModuleHandle module = LoadModule(path.c_str());
        if (!module) {
            ADD_FAILURE() << path << ": " << GetModuleError();
            return;
        }
        // The module stays loaded for the whole run.
        createServer = reinterpret_cast<ComponentCreateFunction>(FindExport(module, "CreateNamedPipeServer"));
        createClient = reinterpret_cast<ComponentCreateFunction>(FindExport(module, "CreateNamedPipeClient"));
    }
};

// Answers like SessionGateway's sink: records of the right size get a full response that
// mirrors the request (error code = global id, output = input), anything else no answer.
class EchoSink final : public IDataProcessSink {
public:
    std::atomic<int> calls{0};
    std::atomic<int> lastRequestSize{-1};
    std::function<void()> inside;  // runs inside every call, e.g. to block or delay it
    std::atomic<bool> answerNothing{false};

    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    int ProcessData(const void* request, int requestSize, void* response, int* responseSize) override
    {
        ++calls;
        lastRequestSize = requestSize;
        if (inside)
            inside();
        if (!request || requestSize == 0 || answerNothing)
            return 0;
        if (requestSize != static_cast<int>(sizeof(ComputeRequest))) {
            *responseSize = 0;
            return 1;
        }
        const auto* in = static_cast<const ComputeRequest*>(request);
        auto* out = static_cast<ComputeResponse*>(response);
        *responseSize = sizeof(ComputeResponse);
        out->iErrorCode = in->iGlobalID;
        out->iOutLength = in->iInLength;
        std::memcpy(out->OutArray, in->InArray, MAX_COMPUTE_DATA);
        return 0;
    }
};

// A gate the test opens; calls wait at it.
class Gate {
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    bool WaitForWaiters(int n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_waiting >= n; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
};

inline bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Owns an engine and releases it through its interface.
template <class I>
struct EngineHolder {
    I* engine;
    explicit EngineHolder(I* e) : engine(e) {}
    ~EngineHolder()
    {
        if (engine)
            engine->Release();
    }
    I* operator->() const { return engine; }
    EngineHolder(const EngineHolder&) = delete;
    EngineHolder& operator=(const EngineHolder&) = delete;
};

// A running server with an echo sink, for the tests that need one.
class PipeServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(PipekitModule::Get().createServer, nullptr) << "Pipekit.so not loaded";
        server = PipekitModule::Get().NewServer();
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->SetSink(&sink));
        ASSERT_TRUE(server->Start(0));
    }
    void TearDown() override
    {
        gate.Open();  // a test that failed half-way must not leave a call waiting
        if (server)
            server->Release();
    }
    EchoSink sink;
    Gate gate;  // for calls that wait inside the sink; outlives the server
    INamedPipeServerEngine* server = nullptr;
};

// A connected, mode-set client or a failed assertion.
inline INamedPipeClientEngine* ConnectedClient()
{
    INamedPipeClientEngine* client = PipekitModule::Get().NewClient();
    if (!client) {
        ADD_FAILURE() << "no client engine";
        std::abort();  // every caller needs one
    }
    EXPECT_TRUE(client->Connect(VELK_PIPE_NAME));
    EXPECT_TRUE(client->SetMode(0, 1));
    return client;
}
