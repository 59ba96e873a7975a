#pragma once
// One row of the download list: fetches an installer into a partial ".ZPD" file in the user's
// DownLoad folder, renames it once complete, checks its signature, starts it and watches it to
// the end, reporting each change of state to the list that owns it (WM_DOWNLOAD_ITEM_STATE,
// sent). Everything runs on the GUI thread.

#include "common/interfaces/DownLoadSink.h"
#include "hall/download/SignatureFetch.h"
#include "kits/fetchkit/DownLoad.h"
#include "platform/Process.h"
#include "platform/Types.h"

#include <QObject>

#include <cstdio>
#include <memory>
#include <string>

inline constexpr BYTE DOWNLOAD_STATE_IDLE = 0;
inline constexpr BYTE DOWNLOAD_STATE_CONNECTING = 1;
inline constexpr BYTE DOWNLOAD_STATE_DOWNLOADING = 2;
inline constexpr BYTE DOWNLOAD_STATE_INSTALLING = 3;
inline constexpr BYTE DOWNLOAD_STATE_FAILED = 4;
inline constexpr BYTE DOWNLOAD_STATE_INSTALLED = 5;

inline constexpr int IDT_INSTALL_WATCH = 200;
inline constexpr int INSTALL_WATCH_MS = 100;

// The row's text after the percentage for a state ("" for idle), GBK.
const char* DownLoadStateText(BYTE cbState);

class CDownLoadSink : public QObject, public IDownLoadSink {
public:
    // Milliseconds, wrapping like the system's tick count; tests replace it.
    using TickSource = DWORD (*)();
    static void SetTickSource(TickSource source);

    CDownLoadSink();
    ~CDownLoadSink() override;
    CDownLoadSink(const CDownLoadSink&) = delete;
    CDownLoadSink& operator=(const CDownLoadSink&) = delete;

    // The list that gets the reports (sent as hall messages).
    void SetOwner(QObject* pDlgOwner) { m_pDlgOwner = pDlgOwner; }

    // Starts or restarts the row; false while it is connecting, downloading or installing, and
    // false with the row failed for an address longer than the row holds.
    bool StartDownLoad(const char* pszName, const char* pszUrl, WORD wKindID, WORD wServerID);
    // The failure path: ends a watch and the transfers, state 4, closes the partial file, reports.
    void AbortDownLoad();
    bool CreateTargetFile(const char* pszName);
    // Renames the complete file and fetches its signature; the installer starts once that
    // verifies. False when the rename or the fetch cannot be done.
    bool StartInstaller();

    // IUnknownEx
    bool IsValid() override;
    bool Release() override;
    void* QueryInterface(const GUID& iid, DWORD version) override;
    // IDownLoadSink
    bool OnDownLoadError(int nErrorCode) override;
    bool OnDownLoadStatus(int nStatus) override;
    bool OnDataArrived(const void* pcbMailData, WORD wDataSize) override;
    bool OnDownLoadBegin(DWORD dwFileSize, DWORD dwReserved, const char* pszRemoteName) override;

    // The folder partial files go to: $HOME/<program base name>/DownLoad.
    static std::string GetDownLoadFolder();
    bool IsTargetFileOpen() const { return m_TargetFile != nullptr; }
    const std::string& GetTargetPath() const { return m_strTargetPath; }
    bool IsWatching() const { return m_nWatchTimer != 0; }

    BYTE m_cbDownLoadState = DOWNLOAD_STATE_IDLE;
    BYTE m_bShellStarted = 0;
    DWORD m_dwSpeed = 0;
    DWORD m_dwSpeedBytes = 0;
    DWORD m_dwSpeedTick = 0;
    DWORD m_dwReceived = 0;
    DWORD m_dwFileSize = 0;
    WORD m_wKindID = 0;
    WORD m_wServerID = 0;
    char m_szName[60] = {};
    char m_szDownLoadURL[260] = {};

protected:
    void timerEvent(QTimerEvent* event) override;
    void OnTimer(int nIDEvent);

private:
    void SendStateReport();
    void CloseTargetFile();
    // Closes the partial file, if one is open, and removes it.
    void DiscardTargetFile();
    void StopWatch();
    void OnSignatureFetched(bool ok, const std::string& signature);
    bool LaunchInstaller();
    void SetInstalled();

    std::FILE* m_TargetFile = nullptr;
    std::string m_strTargetPath;     // the open or last partial file
    std::string m_strInstallerPath;  // the renamed, complete file
    CDownLoad m_DownLoad;
    CSignatureFetch m_SignatureFetch;
    QObject* m_pDlgOwner = nullptr;
    std::unique_ptr<Process> m_ProcessInfo;
    int m_nWatchTimer = 0;  // the watch "window": non-zero while an installer is watched
    DWORD m_dwValidMark;
};
