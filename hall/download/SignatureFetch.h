#pragma once
// Fetches the small detached signature that lies beside an installer into memory.

#include "common/interfaces/DownLoadSink.h"
#include "kits/fetchkit/DownLoad.h"

#include <functional>
#include <string>

class CSignatureFetch final : public IDownLoadSink {
public:
    // Signatures are a few hundred bytes; anything beyond this is not one.
    static constexpr std::size_t kMaxSignatureSize = 16 * 1024;

    // Called once per fetch on the GUI thread: ok with the bytes, or not ok.
    using DoneCallback = std::function<void(bool ok, const std::string& bytes)>;

    CSignatureFetch() = default;
    ~CSignatureFetch() = default;
    CSignatureFetch(const CSignatureFetch&) = delete;
    CSignatureFetch& operator=(const CSignatureFetch&) = delete;

    // Starts fetching url; false (and no callback) when it cannot start.
    bool Start(const std::string& url, DoneCallback done);
    // Drops a running fetch; its callback is not called.
    void Cancel();
    bool IsRunning() const { return m_bRunning; }

    bool IsValid() override { return true; }
    // Owned by its row, never released through the interface.
    bool Release() override { return true; }
    void* QueryInterface(const GUID& iid, DWORD version) override;
    bool OnDownLoadError(int nErrorCode) override;
    bool OnDownLoadStatus(int nStatus) override;
    bool OnDataArrived(const void* pcbMailData, WORD wDataSize) override;
    bool OnDownLoadBegin(DWORD dwFileSize, DWORD dwReserved, const char* pszRemoteName) override;

private:
    void Finish(bool ok);

    CDownLoad m_DownLoad;
    std::string m_Bytes;
    DoneCallback m_Done;
    bool m_bRunning = false;
    bool m_bTooLarge = false;
};
