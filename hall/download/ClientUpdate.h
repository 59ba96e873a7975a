#pragma once
// The hall's own update: the download list that fetches and starts it, and the update dialog
// that the session chain opens for an outdated hall. The session chain lives below this
// library, so the program installs the dialog into it at start.

#include "hall/plaza/PlazaViewItem.h"
#include "platform/Types.h"

#include <string>

class CDlgDownLoad;

// Adds a download to the one download list, made (with its window, under the main frame) on
// first use.
bool DownLoadClient(const char* pszName, const char* pszUrl, WORD wKindID, WORD wServerID);
// The download list, null until the first download.
CDlgDownLoad* GetDownLoadList();
// Destroys the download list (and every row still in it) before the application object goes.
void ReleaseDownLoadList();

// Opens the update dialog for the server's version; when the user accepts, the update's download
// starts. Returns the dialog's result (IDOK when accepted).
int RunClientUpdate(ClientUpdateKind kind, const tagClientVersion& server, const std::string& own);
// Makes the session chain open the update dialog for an outdated hall.
void InstallClientUpdate();
