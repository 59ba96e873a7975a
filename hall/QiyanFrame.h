#pragma once
// The hall's main window. It holds the plaza view and stays hidden until the session chain's
// last step shows it; closing it ends the hall.

#include "hall/PlazaViewItem.h"

#include <QWidget>

class CQiyanFrame : public QWidget {
    Q_OBJECT
public:
    CQiyanFrame();
    ~CQiyanFrame() override;

    // Builds the plaza view (which shows the login dialog).
    bool OnCreate();
    // A second start asks the running hall to come forward.
    void BringToFront();

    CPlazaViewItem m_PlazaViewItem;
    bool m_bExitHeartbeat = false;

protected:
    void closeEvent(QCloseEvent* event) override;
};
