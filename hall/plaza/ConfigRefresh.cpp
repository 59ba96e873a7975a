/*
 * Runs a download in up to two stages, with the downloader calling back into the object. Start
 * asks for the version file; OnDownLoadBegin, OnDataArrived and OnDownLoadStatus carry it into a
 * file in the DownLoad folder, and m_nRefreshStage then tells which handler gets the finished
 * file. Stage 1 compares digests and may start stage 2, which puts the new configuration in place.
 * One FILE pointer, one path and one failure flag serve both stages, so a file is closed before
 * the next download starts.
 */
#include "hall/plaza/ConfigRefresh.h"

#include "common/LogFile.h"
#include "common/MD5Checksum.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

CConfigRefresh::~CConfigRefresh() {
    // The download is closed first, because it writes through this object into m_RefreshFile.
    m_RefreshDownLoad.CloseDownLoad();
    CloseRefreshFile();
}

void* CConfigRefresh::QueryInterface(const GUID& iid, DWORD version) {
    if (iid == IID_IDownLoadSink && VersionAccepted(version, VER_IDownLoadSink)) return static_cast<IDownLoadSink*>(this);
    if (iid == IID_IUnknownEx && VersionAccepted(version, VER_IUnknownEx)) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

void CConfigRefresh::SetupProxy(const std::string& appConfigPath) {
    const ProxyConfig proxy = ReadProxyConfig(appConfigPath);
    // Only 1 turns the proxy on here, while OnAppConfigFetched restores any nonzero setting: with
    // 2 no proxy is set for the download, yet the user's values survive the new file.
    if (proxy.useProxy != 1) return;
    m_RefreshDownLoad.SetProxyInfo(proxy.host, static_cast<unsigned short>(proxy.port), proxy.user, proxy.password);
}

void CConfigRefresh::Start(const std::string& workDir, const std::string& userDir, std::function<void()> done) {
    m_strWorkDir = workDir;
    m_strUserDir = userDir;
    m_Done = std::move(done);
    m_nRefreshStage = 1;
    const std::string configVer = ReadUpdateUrls(m_strWorkDir + "/" + SERVERLIST_FILE_NAME).configVer;
    // No address, or a download that cannot start, ends the refresh at once, inside Start; the
    // login goes on with the configuration it has.
    if (configVer.empty() || !m_RefreshDownLoad.PerformDownLoad(configVer.c_str(), this)) Finish();
}

void CConfigRefresh::Finish() {
    // The callback may start the next login step, which may start another refresh later.
    std::function<void()> done = std::move(m_Done);
    // A moved-from std::function is left in an unspecified state, so it is emptied here: a second
    // Finish then finds nothing to call.
    m_Done = nullptr;
    if (done) done();
}

std::string CConfigRefresh::CloseRefreshFile() {
    if (m_RefreshFile != nullptr) {
        // fclose writes out the bytes still buffered, so a full disk may show up only here. The
        // flag must therefore be read after this call, as OnDownLoadStatus does.
        if (std::fclose(m_RefreshFile) != 0) m_bWriteFailed = true;
        m_RefreshFile = nullptr;
    }
    return m_strRefreshPath;
}

bool CConfigRefresh::OnDownLoadBegin(DWORD, DWORD, const char* pszRemoteName) {
    std::string name = pszRemoteName != nullptr ? pszRemoteName : "";
    // Keeps what follows the last slash: "conf/v1/version.ini" becomes "version.ini", while a name
    // that ends in a slash becomes empty and is refused below.
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // The name becomes a file in the download folder: nothing that would leave it.
    const bool badName = name.empty() || name == "." || name == "..";
    if (m_RefreshFile == nullptr && !badName) {
        const std::string folder = m_strUserDir + "/DownLoad";
        // Private whatever the umask: settings that others could write are refused.
        MakeFolders(folder, 0700);
        m_strRefreshPath = folder + "/" + name;
        m_bWriteFailed = false;
        const int fd = ::open(m_strRefreshPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_RefreshFile = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        // fdopen takes over the descriptor only when it succeeds; after a failure it is still ours
        // to close.
        if (fd >= 0 && m_RefreshFile == nullptr) ::close(fd);
        if (m_RefreshFile != nullptr) return true;
        g_LogFile.Log("[VelkClient]无法创建下载文件：%s", m_strRefreshPath.c_str());
    }
    m_RefreshDownLoad.CloseDownLoad();
    return false;
}

bool CConfigRefresh::OnDataArrived(const void* pcbMailData, WORD wDataSize) {
    if (m_RefreshFile == nullptr) return false;
    if (wDataSize > 0 && std::fwrite(pcbMailData, 1, wDataSize, m_RefreshFile) != wDataSize) {
        // A file that lost bytes must not replace the configuration.
        m_bWriteFailed = true;
        return false;
    }
    return true;
}

// A failed download ends the refresh in either stage and leaves AppConfig.ini as it was.
bool CConfigRefresh::OnDownLoadError(int) {
    CloseRefreshFile();
    Finish();
    return true;
}

bool CConfigRefresh::OnDownLoadStatus(int nStatus) {
    if (nStatus != DOWNLOAD_STATUS_FINISHED) return true;
    // Taken before the close, which clears the pointer. CloseRefreshFile returns the last path
    // even when no file was open, so the path alone proves nothing.
    const bool opened = m_RefreshFile != nullptr;
    const std::string path = CloseRefreshFile();
    if (!opened || m_bWriteFailed) {
        Finish();
        return true;
    }
    if (m_nRefreshStage == 1)
        OnVersionFileFetched(path);
    else if (m_nRefreshStage == 2)
        OnAppConfigFetched(path);
    return true;
}

void CConfigRefresh::OnVersionFileFetched(const std::string& path) {
    const std::string offered = ReadAppConfigVersion(path);
    const std::string appConfig = m_strUserDir + "/" + APPCONFIG_FILE_NAME;
    std::error_code error;
    // An empty offer or a missing local file skips the comparison and goes straight to the
    // download.
    if (!offered.empty() && fs::exists(appConfig, error)) {
        try {
            if (CMD5Checksum::GetMD5(appConfig) == offered) {
                Finish();
                return;
            }
        } catch (const FileDigestError&) {
            // An unreadable file counts as different.
        }
    }
    m_nRefreshStage = 2;
    const std::string url = ReadUpdateUrls(m_strWorkDir + "/" + SERVERLIST_FILE_NAME).appConfig;
    if (url.empty() || !m_RefreshDownLoad.PerformDownLoad(url.c_str(), this)) Finish();
}

void CConfigRefresh::OnAppConfigFetched(const std::string& path) {
    const std::string appConfig = m_strUserDir + "/" + APPCONFIG_FILE_NAME;
    // Read before the rename, which replaces the file these settings come from.
    const ProxyConfig old = ReadProxyConfig(appConfig);
    std::error_code error;
    fs::rename(path, appConfig, error);
    if (error == std::errc::cross_device_link) {
        // Another volume: copy to a neighbour of the target first, so a failed copy leaves the
        // old file whole.
        const std::string temp = appConfig + ".new";
        error.clear();
        fs::copy_file(path, temp, fs::copy_options::overwrite_existing, error);
        if (!error) fs::rename(temp, appConfig, error);
        if (error) fs::remove(temp, error);
        else fs::remove(path, error);
    }
    if (error) g_LogFile.Log("[VelkClient]更新配置文件失败：%s", error.message().c_str());
    // The user's proxy values go over those that came with the new file. The password is written
    // from storedPassword, not from the password field that SetupProxy hands to the downloader.
    if (old.useProxy != 0) {
        const std::string useProxy = std::to_string(old.useProxy);
        const std::string checkUser = std::to_string(old.checkUser);
        const std::string port = std::to_string(old.port);
        WritePrivateProfileString(SECTION_PROXY, KEY_PROXY_USE, useProxy.c_str(), appConfig.c_str());
        WritePrivateProfileString(SECTION_PROXY, KEY_PROXY_CHECK_USER, checkUser.c_str(), appConfig.c_str());
        WritePrivateProfileString(SECTION_PROXY, KEY_PROXY_HOST, old.host.c_str(), appConfig.c_str());
        WritePrivateProfileString(SECTION_PROXY, KEY_PROXY_PORT, port.c_str(), appConfig.c_str());
        WritePrivateProfileString(SECTION_PROXY, KEY_PROXY_PASSWORD, old.storedPassword.c_str(), appConfig.c_str());
        WritePrivateProfileString(SECTION_PROXY, KEY_PROXY_USER, old.user.c_str(), appConfig.c_str());
    }
    Finish();
}
