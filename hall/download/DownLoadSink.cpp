/*
 * Takes one download from its address to a finished installation. StartDownLoad begins the
 * transfer, whose callbacks create a partial file, fill it and finally call StartInstaller; that
 * renames the file and fetches its signature, and only a verified file is launched and then
 * watched by a timer. m_cbDownLoadState guards the order of these steps, and failures mostly pass
 * through AbortDownLoad. State changes go to the owner at once through SendStateReport. The report
 * of a finished installation may delete the object, so it must be the last thing done.
 */
#include "hall/download/DownLoadSink.h"

#include "hall/program/GlobalUnits.h"
#include "hall/program/HallMessages.h"
#include "hall/download/InstallerTrust.h"
#include "common/LogFile.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/Time.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DWORD kValidMark = 0x4C52444Bu;
// Longest accepted path in bytes, with the folder and the partial suffix included.
constexpr std::size_t kMaxPath = 259;
// Speed is averaged over at least two seconds, which smooths out bursts.
constexpr DWORD kSpeedWindowMs = 2000;
constexpr char kPartialSuffix[] = ".ZPD";

DWORD SystemTick() { return GetTickCount(); }
// All speed timing reads this pointer, so SetTickSource can replace the clock for every row at
// once; null restores the system clock.
CDownLoadSink::TickSource g_TickSource = &SystemTick;

DWORD Now() { return g_TickSource(); }

// Fills a fixed field and always terminates it. Null becomes an empty text and a long one is cut
// to size - 1 bytes, so size must be at least 1.
void CopyText(char* field, std::size_t size, const char* text) {
    std::size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n >= size) n = size - 1;
    if (n > 0) std::memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

const char* DownLoadStateText(BYTE cbState) {
    switch (cbState) {
        case DOWNLOAD_STATE_CONNECTING: return "正在连接";
        case DOWNLOAD_STATE_DOWNLOADING: return "正在下载";
        case DOWNLOAD_STATE_INSTALLING: return "正在安装";
        case DOWNLOAD_STATE_FAILED: return "下载失败";
        case DOWNLOAD_STATE_INSTALLED: return "安装成功";
        default: return "";
    }
}

void CDownLoadSink::SetTickSource(TickSource source) { g_TickSource = source != nullptr ? source : &SystemTick; }

CDownLoadSink::CDownLoadSink() : m_dwValidMark(kValidMark) {}

CDownLoadSink::~CDownLoadSink() {
    StopWatch();
    // The pending callback holds this object's address and must not fire after its destruction.
    m_SignatureFetch.Cancel();
    m_DownLoad.CloseDownLoad();
    CloseTargetFile();
    m_dwValidMark = 0;
}

bool CDownLoadSink::IsValid() { return m_dwValidMark == kValidMark; }

// Deletes the row, so the caller must drop its pointer. The result is true in either case.
bool CDownLoadSink::Release() {
    if (IsValid()) delete this;
    return true;
}

void* CDownLoadSink::QueryInterface(const GUID& iid, DWORD version) {
    // The cast selects the right base before the pointer becomes void*; callers must convert it
    // back to exactly the interface they asked for.
    if (InterfaceMatches(iid, version, IID_IDownLoadSink, VER_IDownLoadSink)) return static_cast<IDownLoadSink*>(this);
    if (InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx)) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

bool CDownLoadSink::StartDownLoad(const char* pszName, const char* pszUrl, WORD wKindID, WORD wServerID) {
    // A row that is connecting, downloading or installing is left alone; only an idle or failed
    // one can start.
    if (m_cbDownLoadState != DOWNLOAD_STATE_IDLE && m_cbDownLoadState != DOWNLOAD_STATE_FAILED) return false;

    // Every start begins clean: no partial file of an earlier attempt, counts from zero.
    DiscardTargetFile();
    m_dwSpeed = 0;
    m_dwSpeedBytes = 0;
    m_dwSpeedTick = Now();
    m_dwReceived = 0;
    m_dwFileSize = 0;
    m_wKindID = wKindID;
    m_wServerID = wServerID;
    // A retry passes the row's own fields; copy through a temporary so they may overlap.
    const std::string name = pszName != nullptr ? pszName : "";
    const std::string url = pszUrl != nullptr ? pszUrl : "";
    CopyCut(m_szName, name.c_str());
    CopyText(m_szDownLoadURL, sizeof(m_szDownLoadURL), url.c_str());
    if (url.size() >= sizeof(m_szDownLoadURL)) {
        // A cut address would fetch some other file: the row fails instead.
        m_cbDownLoadState = DOWNLOAD_STATE_FAILED;
        SendStateReport();
        return false;
    }
    // Set and reported before the transfer is started, so this state cannot overwrite one set by a
    // later callback.
    m_cbDownLoadState = DOWNLOAD_STATE_CONNECTING;

    SendStateReport();

    auto* unknown = static_cast<IUnknownEx*>(QueryInterface(IID_IUnknownEx, VER_IUnknownEx));
    m_DownLoad.PerformDownLoad(m_szDownLoadURL, unknown);
    return true;
}

// Common way out for cancelling and for failures. Both fetches are stopped before the file is
// closed, so no further block looks for it, and the report comes last, when the row is ready for a
// retry.
void CDownLoadSink::AbortDownLoad() {
    StopWatch();
    m_SignatureFetch.Cancel();
    m_DownLoad.CloseDownLoad();
    m_cbDownLoadState = DOWNLOAD_STATE_FAILED;
    DiscardTargetFile();
    SendStateReport();
}

std::string CDownLoadSink::GetDownLoadFolder() {
    // The program name without its extension names the folder: a program file Hall.bin gives
    // <profile>/Hall/DownLoad.
    const std::string program = std::filesystem::path(GetProgramPath()).stem().string();
    return GetUserProfileFolder() + "/" + program + "/DownLoad";
}

// Opens the partial file for a remote name, keeping only what follows the last slash:
// files/setup.exe becomes setup.exe.ZPD in the download folder. Fails if a file is already open.
bool CDownLoadSink::CreateTargetFile(const char* pszName) {
    if (m_TargetFile != nullptr) return false;

    const std::string folder = GetDownLoadFolder();
    std::string name = pszName != nullptr ? pszName : "";
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // The name comes from the server: it must stay one plain file inside the folder.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return false;

    const std::string path = folder + "/" + name + kPartialSuffix;
    if (path.size() > kMaxPath) return false;

    MakeFolders(folder);
    m_TargetFile = std::fopen(path.c_str(), "wb");
    if (m_TargetFile == nullptr) return false;
    m_strTargetPath = path;
    return true;
}

bool CDownLoadSink::OnDownLoadBegin(DWORD dwFileSize, DWORD, const char* pszRemoteName) {
    // StartDownLoad zeroed the size, so the first announcement becomes the total.
    m_dwFileSize += dwFileSize;
    if (!CreateTargetFile(pszRemoteName)) {
        AbortDownLoad();
        return false;
    }
    return true;
}

bool CDownLoadSink::OnDataArrived(const void* pcbMailData, WORD wDataSize) {
    // A block that cannot be written would leave a damaged installer behind: give up instead.
    if (m_TargetFile == nullptr || (wDataSize > 0 && std::fwrite(pcbMailData, 1, wDataSize, m_TargetFile) != wDataSize)) {
        AbortDownLoad();
        return false;
    }
    m_dwReceived += wDataSize;

    const DWORD now = Now();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000700
    // is 2048 ms.
    const DWORD elapsed = now - m_dwSpeedTick;
    if (elapsed >= kSpeedWindowMs) {
        // Bytes per millisecond equal thousands of bytes per second: 3,000,000 bytes in 2000 ms
        // give 1500, shown as KB/S. The window also keeps the divisor above zero.
        m_dwSpeed = (m_dwReceived - m_dwSpeedBytes) / elapsed;
        m_dwSpeedTick = now;
        m_dwSpeedBytes = m_dwReceived;
    }
    return true;
}

bool CDownLoadSink::OnDownLoadStatus(int nStatus) {
    if (nStatus == DOWNLOAD_STATUS_CONNECTED) {
        m_cbDownLoadState = DOWNLOAD_STATE_DOWNLOADING;
    } else if (nStatus == DOWNLOAD_STATUS_FINISHED) {
        // Set before StartInstaller, because OnSignatureFetched ignores an answer in any other
        // state.
        m_cbDownLoadState = DOWNLOAD_STATE_INSTALLING;
        if (!StartInstaller()) {
            AbortDownLoad();
            return false;
        }
    } else {
        return true;
    }
    SendStateReport();
    return true;
}

bool CDownLoadSink::OnDownLoadError(int) {
    // What arrived before the error is of no use: the next start fetches the whole file again.
    DiscardTargetFile();
    m_cbDownLoadState = DOWNLOAD_STATE_FAILED;
    SendStateReport();
    return true;
}

// Turns the finished partial file into the installer and requests its signature. True means the
// request is under way, not that anything has been launched.
bool CDownLoadSink::StartInstaller() {
    if (m_TargetFile == nullptr || m_strTargetPath.size() <= std::strlen(kPartialSuffix)) return false;
    const std::string installer = m_strTargetPath.substr(0, m_strTargetPath.size() - std::strlen(kPartialSuffix));

    // Complete on disk before it takes its real name.
    const bool flushed = std::fflush(m_TargetFile) == 0 && ::fsync(::fileno(m_TargetFile)) == 0;
    // Closing also clears the handle, so a later DiscardTargetFile has nothing to remove.
    CloseTargetFile();
    if (!flushed) return false;

    std::error_code ec;
    // An installer left by an earlier download makes way; the error code form does not throw if
    // there is none.
    std::filesystem::remove(installer, ec);
    if (std::rename(m_strTargetPath.c_str(), installer.c_str()) != 0) return false;
    m_strInstallerPath = installer;

    // Started only once its detached signature verifies.
    const std::string signatureUrl = std::string(m_szDownLoadURL) + ".sig";
    if (!m_SignatureFetch.Start(signatureUrl, [this](bool ok, const std::string& bytes) { OnSignatureFetched(ok, bytes); })) {
        g_LogFile.Log("[VelkClient]安装程序%s的签名无法下载：%s", m_strInstallerPath.c_str(), signatureUrl.c_str());
        return false;
    }
    return true;
}

void CDownLoadSink::OnSignatureFetched(bool ok, const std::string& signature) {
    // An answer that arrives after the row was aborted must not start anything.
    if (m_cbDownLoadState != DOWNLOAD_STATE_INSTALLING) return;
    if (!ok) {
        g_LogFile.Log("[VelkClient]安装程序%s没有签名，未运行：%s.sig 无法下载", m_strInstallerPath.c_str(), m_szDownLoadURL);
        AbortDownLoad();
        return;
    }
    const std::string keyFile = CInstallerTrust::GetPublicKeyFile();
    std::string reason;
    if (!CInstallerTrust::VerifyFile(m_strInstallerPath, signature, keyFile, &reason)) {
        g_LogFile.Log("[VelkClient]安装程序%s签名校验失败，未运行：%s（公钥文件%s）", m_strInstallerPath.c_str(), reason.c_str(),
                      keyFile.c_str());
        AbortDownLoad();
        return;
    }
    if (!LaunchInstaller()) {
        g_LogFile.Log("[VelkClient]安装程序%s无法启动", m_strInstallerPath.c_str());
        AbortDownLoad();
    }
}

bool CDownLoadSink::LaunchInstaller() {
    // The file was created as plain data; this lets its owner, and nobody else, read, write and
    // run it.
    if (::chmod(m_strInstallerPath.c_str(), S_IRWXU) != 0) return false;

    std::vector<std::string> argv{m_strInstallerPath};
    // The hall's own update installs without asking.
    if (m_wKindID == 0 && m_wServerID == 0) argv.emplace_back("/SILENT");
    DWORD error = 0;
    m_ProcessInfo = Process::Start(argv, {}, &error);
    if (!m_ProcessInfo) return false;

    // The process is polled by this timer, so the window stays responsive during the installation.
    if (m_nWatchTimer == 0) m_nWatchTimer = startTimer(INSTALL_WATCH_MS);
    return m_nWatchTimer != 0;
}

void CDownLoadSink::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_nWatchTimer) {
        OnTimer(IDT_INSTALL_WATCH);
        return;  // the row may be gone now
    }
    QObject::timerEvent(event);
}

void CDownLoadSink::OnTimer(int nIDEvent) {
    if (nIDEvent != IDT_INSTALL_WATCH) return;
    if (m_bShellStarted) {
        m_bShellStarted = 0;
        SetInstalled();
        return;
    }
    if (!m_ProcessInfo) {
        AbortDownLoad();
        return;
    }
    // A wait of zero only asks whether the process has ended; while it runs, the next tick asks
    // again.
    if (!m_ProcessInfo->Wait(0)) return;
    // An installer that reports a failure has not installed anything.
    const int code = m_ProcessInfo->ExitCode().value_or(-1);
    // A missing exit code was replaced by -1, so it counts as a failure too.
    if (code != 0) {
        g_LogFile.Log("[VelkClient]安装程序%s以退出码%d结束，安装失败", m_strInstallerPath.c_str(), code);
        m_ProcessInfo.reset();
        AbortDownLoad();
        return;
    }
    SetInstalled();
}

void CDownLoadSink::SetInstalled() {
    // Stopped before the report, so no further tick can reach a finished row.
    StopWatch();
    m_ProcessInfo.reset();
    m_cbDownLoadState = DOWNLOAD_STATE_INSTALLED;
    // The list releases the row on this report: nothing may touch it afterwards.
    SendStateReport();
}

void CDownLoadSink::SendStateReport() {
    if (m_pDlgOwner == nullptr) return;
    CHallMessageEvent report(HallEventType(WM_DOWNLOAD_ITEM_STATE), reinterpret_cast<WPARAM>(this), 0);
    // sendEvent returns only after the owner has handled the report, so the event can live on the
    // stack.
    QCoreApplication::sendEvent(m_pDlgOwner, &report);
}

void CDownLoadSink::CloseTargetFile() {
    if (m_TargetFile != nullptr) {
        std::fclose(m_TargetFile);
        m_TargetFile = nullptr;
    }
}

// Removes the file only if it was still open, that is, partial; a path left over from an earlier
// step is not touched.
void CDownLoadSink::DiscardTargetFile() {
    const bool open = m_TargetFile != nullptr;
    CloseTargetFile();
    if (open) std::remove(m_strTargetPath.c_str());
}

void CDownLoadSink::StopWatch() {
    if (m_nWatchTimer != 0) {
        killTimer(m_nWatchTimer);
        // Zero marks the timer as stopped, which makes repeated calls harmless and lets
        // LaunchInstaller start a new one.
        m_nWatchTimer = 0;
    }
}
