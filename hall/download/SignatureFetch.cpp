/*
 * Collects one small download in memory and reports its end through Finish, which the running flag
 * lets through once per fetch. Start sets the flag and the callback, and the download events then
 * append bytes, refuse an oversized body or finish. Cancel closes the transfer and clears both.
 */
#include "hall/download/SignatureFetch.h"

bool CSignatureFetch::Start(const std::string& url, DoneCallback done) {
    Cancel();
    m_Bytes.clear();
    m_bTooLarge = false;
    m_Done = std::move(done);
    // Set before the transfer begins, because Finish ignores events while the flag is clear.
    m_bRunning = true;
    if (!m_DownLoad.PerformDownLoad(url.c_str(), this)) {
        m_DownLoad.CloseDownLoad();
        m_bRunning = false;
        m_Done = nullptr;
        return false;
    }
    return true;
}

void CSignatureFetch::Cancel() {
    if (m_bRunning) m_DownLoad.CloseDownLoad();
    m_bRunning = false;
    m_Done = nullptr;
}

void* CSignatureFetch::QueryInterface(const GUID& iid, DWORD version) {
    if (InterfaceMatches(iid, version, IID_IDownLoadSink, VER_IDownLoadSink)) return static_cast<IDownLoadSink*>(this);
    if (InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx)) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

bool CSignatureFetch::OnDownLoadError(int) {
    Finish(false);
    return true;
}

bool CSignatureFetch::OnDownLoadStatus(int nStatus) {
    if (nStatus == DOWNLOAD_STATUS_FINISHED) Finish(!m_bTooLarge);
    return true;
}

bool CSignatureFetch::OnDataArrived(const void* pcbMailData, WORD wDataSize) {
    // Tested before the append, so the buffer stays within the limit: a total of 16384 bytes
    // passes, 16385 ends the fetch.
    if (m_Bytes.size() + wDataSize > kMaxSignatureSize) {
        m_bTooLarge = true;
        Finish(false);
        return false;
    }
    m_Bytes.append(static_cast<const char*>(pcbMailData), wDataSize);
    return true;
}

bool CSignatureFetch::OnDownLoadBegin(DWORD dwFileSize, DWORD, const char*) {
    // This refuses by the announced size before data arrives; the running total in OnDataArrived
    // still covers a body larger than announced.
    if (dwFileSize > kMaxSignatureSize) {
        Finish(false);
        return false;
    }
    return true;
}

void CSignatureFetch::Finish(bool ok) {
    if (!m_bRunning) return;  // the end that follows a stop made here
    m_bRunning = false;
    DoneCallback done = std::move(m_Done);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    m_Done = nullptr;
    // The callback may start a new fetch or drop the owner's state; touch nothing after it.
    const std::string bytes = std::move(m_Bytes);
    m_Bytes.clear();
    if (done) done(ok, bytes);
}
