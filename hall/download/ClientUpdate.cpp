/*
 * Runs the hall's own update from prompt to download. The installed prompt opens a modal dialog,
 * and an accepted update goes to a single download list shared by all callers. That list is made
 * on demand and must be released explicitly.
 */
#include "hall/download/ClientUpdate.h"

#include "hall/program/Globals.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/download/ClientUpdateDlg.h"
#include "hall/download/DlgDownLoad.h"

namespace {

// Made on first use; the program releases it before its application object goes.
CDlgDownLoad*& DownLoadList() {
    static CDlgDownLoad* list = nullptr;
    return list;
}

}  // namespace

bool DownLoadClient(const char* pszName, const char* pszUrl, WORD wKindID, WORD wServerID) {
    CDlgDownLoad*& list = DownLoadList();
    if (list == nullptr) list = new CDlgDownLoad(g_pMainFrame);
    // Checked apart from the pointer, so an existing list without a window gets one before the row
    // is added.
    if (!list->IsWindowCreated()) list->Create(g_pMainFrame);
    list->AddDownLoad(pszName, pszUrl, wKindID, wServerID);
    return true;
}

CDlgDownLoad* GetDownLoadList() { return DownLoadList(); }

// Harmless without a list or when repeated; a later download would make a new one.
void ReleaseDownLoadList() {
    CDlgDownLoad*& list = DownLoadList();
    if (list != nullptr && list->IsWindowCreated()) list->DestroyWindow();
    delete list;
    list = nullptr;
}

int RunClientUpdate(ClientUpdateKind kind, const tagClientVersion& server, const std::string& own) {
    CClientUpdateDlg dialog;
    dialog.SetUpdateInfo(kind == ClientUpdateKind::Mandatory ? CLIENT_UPDATE_MANDATORY : CLIENT_UPDATE_OPTIONAL,
                         server.UpdateURL, server.Version, own, server.UpdateInfo, server.LastUpdateTime);
    const int answer = dialog.DoModal();
    if (answer == IDOK) DownLoadClient("栖岩大厅", server.UpdateURL.c_str(), 0, 0);
    return answer;
}

void InstallClientUpdate() { CPlazaViewItem::SetUpdatePrompt(RunClientUpdate); }
