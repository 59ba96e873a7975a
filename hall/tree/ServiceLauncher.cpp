/*
 * Answers a double click on a service: OpenServerItem asks for a logged-in account, then hands a
 * service with a local path to OpenApplication and one with just a web address to OpenWebService.
 * The desktop branch checks in a fixed order that the program file opens, that the installed
 * version reaches the lowest allowed one, and whether a newer version exists. The first two checks
 * can end the run; the third merely informs before the program starts. Outcomes reach the user as
 * message boxes, not through the return value.
 */
#include "hall/tree/ServiceLauncher.h"

#include "hall/tree/ListServer.h"
#include "hall/tree/ServerListManager.h"
#include "hall/tree/ServiceListLoader.h"
#include "hall/tree/VersionText.h"
#include "kits/corekit/GbkText.h"
#include "kits/corekit/WinFileInfo.h"
#include "kits/skinkit/SkinTypes.h"
#include "platform/Process.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string CServiceLauncher::m_strMakerSite = "http://127.0.0.1/";

namespace {

constexpr size_t kMessageSize = 512;

// Messages are cut to 511 bytes, never inside a double-byte character.
class CMessageText {
public:
    // The hidden this counts as argument 1, so the format is argument 2. The returned pointer is
    // into this object and holds until the next Format call.
    __attribute__((format(printf, 2, 3))) const char* Format(const char* format, ...) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(m_szWide, sizeof(m_szWide), format, args);
        va_end(args);
        // CopyText walks from the first byte and so knows where double-byte characters begin. A
        // cut made by vsnprintf falls near byte 2047, far past the 511 bytes kept here.
        CServiceListLoader::CopyText(m_szText, kMessageSize, m_szWide);
        return m_szText;
    }

private:
    char m_szWide[kMessageSize * 4];
    char m_szText[kMessageSize];
};

// The executable as the file system knows it: the path as given (GBK) when it exists, else its
// UTF-8 form. A bare name is taken from the current folder, never from PATH.
std::string ProgramPath(const char* location) {
    std::string path = location;
    // F_OK asks for existence alone, not for the right to run; when neither form exists the path
    // stays as given.
    if (::access(path.c_str(), F_OK) != 0) {
        const QByteArray utf8 = GbkToQString(location).toUtf8();
        if (::access(utf8.constData(), F_OK) == 0) path.assign(utf8.constData(), size_t(utf8.size()));
    }
    if (path.find('/') == std::string::npos) path = "./" + path;
    return path;
}

}  // namespace

// Manager and host are referenced, not owned, so both must outlive the launcher. The host may be
// null: its boxes are then skipped and web services do nothing.
CServiceLauncher::CServiceLauncher(CServerListManager& manager, IServiceLauncherHost* pHost,
                                   MessageBoxFn showMessageBox, AccountFn account)
    : m_Manager(manager), m_pHost(pHost), m_ShowMessageBox(std::move(showMessageBox)), m_Account(std::move(account)) {}

int CServiceLauncher::OpenServerItem(CListServer* pListServer) {
    if (pListServer == nullptr) return 0;
    // An empty function counts as nobody logged in; it is tested first because calling it would
    // throw std::bad_function_call.
    if (!m_Account || m_Account().empty()) {
        if (m_pHost != nullptr)
            m_pHost->ShowMessageBox("你还没有登录，请先登录栖岩大厅！", "提示信息", MB_ICONINFORMATION, 1, 3);
        return 0;
    }
    const tagListServerInfo& info = pListServer->m_ListServerInfo;
    // The local path wins when both are set; with neither, the click does nothing.
    if (info.szLocalPath[0] != '\0')
        OpenApplication(pListServer);
    else if (info.szBSAddress[0] != '\0')
        OpenWebService(pListServer);
    return 0;
}

void CServiceLauncher::OpenApplication(CListServer* pListServer) {
    const tagListServerInfo& info = pListServer->m_ListServerInfo;
    const char* site = m_strMakerSite.c_str();
    CMessageText message;
    const char* text = nullptr;

    if (!CWinFileInfo::OpenWinFile(info.szLocation)) {
        // Set before RefreshItem, so that the sink shows the item in its new state.
        pListServer->m_bInstalled = 0;
        if (IServerListSink* sink = m_Manager.m_pIServerListSink) sink->RefreshItem(pListServer);
        text = message.Format("本机尚未安装【%s】，请前往芮朴软件官网（%s）进行软件下载。", info.szServerName,
                      site);
        if (m_ShowMessageBox) m_ShowMessageBox(text, "应用程序下载", MB_ICONINFORMATION, 0, 0);
        return;
    }

    // Dotted numbers compare as numbers ("2.0" is below "10.0"), other texts byte-wise.
    if (std::strcmp(info.szLowestVersion, "0") != 0 &&
        CVersionText::Compare(info.szLowestVersion, info.szInstalledVersion) > 0) {
        if (info.strUpdateInfo.empty())
            text = message.Format(
                          "%s：\n当前版本：%s  最新版本： %s  \n该应用程序必须升级到最新版本才可以使用，请前往芮朴软件官网（%s）下载最新版本。\n\n",
                          info.szServerName, info.szInstalledVersion, info.szVersion, site);
        else
            text = message.Format(
                          "%s：\n当前版本：%s 最新版本：%s  \n该应用程序必须升级到最新版本才可以使用，请前往芮朴软件官网（%s）下载最新版本。\n\n版本更新内容：\n%s\n\n",
                          info.szServerName, info.szInstalledVersion, info.szVersion, site, info.strUpdateInfo.c_str());
        if (m_pHost != nullptr) m_pHost->ShowMessageBox(text, "应用程序版本更新", MB_ICONINFORMATION, 0, 0);
        // With a lowest version of 2.0, an installed 1.9 ends here while 10.0 goes on. The bound
        // "0" is excluded by strcmp because an empty installed version would otherwise rank below
        // it and be refused.
        return;
    }

    // With lowest 1.5, installed 2.0 and current 2.1, the box is shown and the program still
    // starts.
    if (CVersionText::Compare(info.szVersion, info.szInstalledVersion) > 0) {
        if (info.strUpdateInfo.empty())
            text = message.Format("【%s】已经更新为 %s 版本，如需使用新版本软件，请前往芮朴软件官网（%s）下载。\n",
                          info.szServerName, info.szVersion, site);
        else
            text = message.Format(
                          "【%s】已经更新为 %s 版本，如需使用新版本软件，请前往芮朴软件官网（%s）下载。\n\n版本更新内容：\n%s\n\n",
                          info.szServerName, info.szVersion, site, info.strUpdateInfo.c_str());
        if (m_pHost != nullptr) m_pHost->ShowMessageBox(text, "应用程序版本更新", MB_ICONINFORMATION, 0, 0);
    }

    // The file itself is run, with no arguments and the hall's environment and folder; it is
    // not waited for.
    if (Process::Start({ProgramPath(info.szLocation)}) == nullptr) {
        text = message.Format("运行【%s】失败，请修复安装后再次尝试！", info.szServerName);
        if (m_pHost != nullptr) m_pHost->ShowMessageBox(text, "提示信息", MB_ICONINFORMATION, 1, 5);
    }
}

void CServiceLauncher::OpenWebService(CListServer* pListServer) {
    if (m_pHost == nullptr) return;
    const tagListServerInfo& info = pListServer->m_ListServerInfo;
    // A room is found by kind id and service id together; a negative index means none is open.
    const int index = m_pHost->FindViewItem(info.wKindID, info.wServerID);
    if (index >= 0) {
        m_pHost->ReopenViewItem(index, info.szBSAddress);
        return;
    }
    if (!m_pHost->CreateViewItem(pListServer, info.szBSAddress))
        m_pHost->ShowMessageBox("应用房间创建失败", "提示信息", MB_ICONERROR, 1, 3);
}
