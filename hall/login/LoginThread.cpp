/*
 * Runs one logon on the login thread and posts its code to the plaza view, so the request itself
 * stays off the thread that serves the windows.
 */
#include "hall/login/LoginThread.h"

#include "hall/login/DlgLoginRedo.h"
#include "hall/program/HallMessages.h"
#include "hall/plaza/PlazaViewItem.h"

CLoginThread::~CLoginThread() { TerminateThread(0); }

void CLoginThread::SetPlazaViewItem(CPlazaViewItem* view) {
    if (view != nullptr) m_pPlazaViewItem = view;
}

bool CLoginThread::ThreadBody() {
    if (m_pPlazaViewItem == nullptr) return false;
    CDlgLoginRedo* dialog = m_pPlazaViewItem->GetLoginDialog();
    // Without a dialog the view still gets a result, 10055.
    const int code = dialog != nullptr ? dialog->SendLogonRequest() : 10055;
    PostHallMessage(m_pPlazaViewItem, WM_LOGON_RESULT, static_cast<WPARAM>(static_cast<unsigned>(code)), 0);
    return false;
}
