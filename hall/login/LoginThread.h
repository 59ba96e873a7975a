#pragma once
// The login thread: one logon per start, its result posted to the plaza view as WM_LOGON_RESULT.

#include "kits/corekit/ServiceThread.h"

class CPlazaViewItem;

class CLoginThread : public CServiceThread {
public:
    CLoginThread() = default;
    ~CLoginThread() override;

    // Stores the view when it is not null.
    void SetPlazaViewItem(CPlazaViewItem* view);
    CPlazaViewItem* GetPlazaViewItem() const { return m_pPlazaViewItem; }

protected:
    bool ThreadBody() override;

private:
    CPlazaViewItem* m_pPlazaViewItem = nullptr;
};
