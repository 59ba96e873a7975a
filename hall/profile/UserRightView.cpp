/*
 * Fills a profile page with a web browser on the rights URL. OnInitDialog makes the browser,
 * resizing keeps it over the whole page, and ReloadItem or a show made by the program refreshes
 * it.
 */
#include "hall/profile/UserRightView.h"

#include "hall/views/SetRightBrower.h"

#include <QResizeEvent>
#include <QShowEvent>

CUserRightView::CUserRightView() : CCollocateItem(IDD_USER_RIGHT_VIEW) { m_cbImageIndex = 1; }

CUserRightView::~CUserRightView() = default;

bool CUserRightView::OnInitDialog() {
    m_RightBrower = std::make_unique<CSetRightBrower>(this);
    m_RightBrower->setGeometry(rect());
    m_RightBrower->show();
    m_RightBrower->m_Browser.Navigate(m_RightBrower->m_szRightUrl);
    RefreshView();
    return true;
}

void CUserRightView::RefreshView() {
    // Resizes, shows and reloads may arrive before OnInitDialog has made the browser, hence the
    // null tests.
    if (m_RightBrower) m_RightBrower->m_Browser.Refresh();
}

bool CUserRightView::ReloadItem() {
    RefreshView();
    return true;
}

void CUserRightView::resizeEvent(QResizeEvent* event) {
    CCollocateItem::resizeEvent(event);
    if (m_RightBrower) m_RightBrower->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CUserRightView::showEvent(QShowEvent* event) {
    CCollocateItem::showEvent(event);
    if (!event->spontaneous()) RefreshView();
}
