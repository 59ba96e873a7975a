#pragma once
// The configuration refresh at the start of every login: fetches the platform's configuration
// version file and, when its digest differs from the local AppConfig.ini, the new AppConfig.ini,
// keeping the user's proxy settings. Every path ends by calling the done callback once.

#include "common/AppConfig.h"
#include "common/interfaces/DownLoadSink.h"
#include "kits/fetchkit/DownLoad.h"

#include <cstdio>
#include <functional>
#include <string>

class CConfigRefresh : public IDownLoadSink {
public:
    CConfigRefresh() = default;
    CConfigRefresh(const CConfigRefresh&) = delete;
    CConfigRefresh& operator=(const CConfigRefresh&) = delete;
    virtual ~CConfigRefresh();

    // The downloader's proxy from the given AppConfig.ini (only when IsUseProxy is 1).
    void SetupProxy(const std::string& appConfigPath);
    // Starts the refresh: serverlist.ini lies in workDir, AppConfig.ini and the "DownLoad"
    // folder in userDir. done runs when the refresh is over (perhaps before Start returns).
    void Start(const std::string& workDir, const std::string& userDir, std::function<void()> done);

    // IUnknownEx
    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID& iid, DWORD version) override;
    // IDownLoadSink
    bool OnDownLoadError(int nErrorCode) override;
    bool OnDownLoadStatus(int nStatus) override;
    bool OnDataArrived(const void* pcbMailData, WORD wDataSize) override;
    bool OnDownLoadBegin(DWORD dwFileSize, DWORD dwReserved, const char* pszRemoteName) override;

    int m_nRefreshStage = 0;
    CDownLoad m_RefreshDownLoad;

private:
    // Closes the file being fetched; returns its path.
    std::string CloseRefreshFile();
    void OnVersionFileFetched(const std::string& path);
    void OnAppConfigFetched(const std::string& path);
    void Finish();

    std::FILE* m_RefreshFile = nullptr;
    bool m_bWriteFailed = false;
    std::string m_strRefreshPath;
    std::string m_strWorkDir;
    std::string m_strUserDir;
    std::function<void()> m_Done;
};
