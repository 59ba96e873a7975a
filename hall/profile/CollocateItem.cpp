/*
 * Gives settings pages their shared behaviour. A page starts hidden and without a parent; Create
 * attaches it and then lets the derived class build its controls in OnInitDialog. The keyboard
 * path runs through accept and reject, which post a command to the parent widget and leave the
 * page as it is.
 */
#include "hall/profile/CollocateItem.h"

#include "hall/program/HallMessages.h"
#include "kits/skinkit/SkinTypes.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

CCollocateItem::CCollocateItem(UINT nIDTemplate) : QDialog(nullptr, Qt::Widget), m_nIDTemplate(nIDTemplate) {
    // White page, black text; labels draw on it transparently.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(false);
    hide();
}

CCollocateItem::~CCollocateItem() = default;

bool CCollocateItem::Create(QWidget* parent) {
    if (m_bCreated) return true;
    setParent(parent, Qt::Widget);
    // Set before the call below, so HasWindow is already true while OnInitDialog runs.
    m_bCreated = true;
    OnInitDialog();
    return true;
}

void CCollocateItem::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: accept(); return;
        case Qt::Key_Escape: reject(); return;
        default: QDialog::keyPressEvent(event);
    }
}

void CCollocateItem::accept() { PostHallCommand(parentWidget(), IDOK); }

void CCollocateItem::reject() { PostHallCommand(parentWidget(), IDCANCEL); }

void CCollocateItem::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    dc.fillRect(rect(), Qt::white);
}
