#pragma once
// What a double click on a service does: a desktop application is checked (installed, version
// bounds) and started as a program, never through a shell; a web service opens in a room tab,
// reusing the service's room when it is open. GUI thread only.

#include "hall/tree/IServiceLauncherHost.h"
#include "platform/Types.h"

#include <functional>
#include <string>

class CListServer;
class CServerListManager;

class CServiceLauncher {
public:
    // The hall's message box (text, caption, style, option one, option two); no owner window.
    using MessageBoxFn = std::function<int(const char*, const char*, UINT, int, int)>;
    // The logged-in user's account; empty while nobody is logged in.
    using AccountFn = std::function<std::string()>;

    CServiceLauncher(CServerListManager& manager, IServiceLauncherHost* pHost, MessageBoxFn showMessageBox,
                     AccountFn account);

    // Always 0.
    int OpenServerItem(CListServer* pListServer);

    // The maker's web site named in the download and update messages (a deployment value).
    static std::string m_strMakerSite;

private:
    void OpenApplication(CListServer* pListServer);
    void OpenWebService(CListServer* pListServer);

    CServerListManager& m_Manager;
    IServiceLauncherHost* m_pHost;
    MessageBoxFn m_ShowMessageBox;
    AccountFn m_Account;
};
