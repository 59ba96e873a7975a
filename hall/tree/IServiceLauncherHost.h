#pragma once
// What the launcher needs of the control bar that owns the room tabs. GUI thread only.

#include "platform/Types.h"

class CListServer;

struct IServiceLauncherHost {
    // The control bar's skinned message box; returns the pressed button.
    virtual int ShowMessageBox(const char* pszText, const char* pszCaption, UINT uStyle, int nOptionOne,
                               int nOptionTwo) = 0;
    // Tab index of the first open room with both ids, or -1.
    virtual int FindViewItem(WORD wKindID, WORD wServerID) = 0;
    // Makes the open room at nIndex the active one, navigates it to pszUrl and shows it.
    virtual void ReopenViewItem(int nIndex, const char* pszUrl) = 0;
    // Creates a room for the service, navigated to pszUrl, and shows it in the first tab. False
    // when the room's window could not be made; the half-made room is then already deleted.
    virtual bool CreateViewItem(CListServer* pListServer, const char* pszUrl) = 0;

protected:
    ~IServiceLauncherHost() = default;
};
