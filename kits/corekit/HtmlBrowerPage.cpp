/*
 * Puts each navigation request of the page to the attached view, and refuses it once detached.
 */
#include "kits/corekit/HtmlBrowerPage.h"

#include "kits/corekit/HtmlBrower.h"

CHtmlBrowerPage::CHtmlBrowerPage(CHtmlBrower* view) : QWebEnginePage(view), m_pView(view) {}

bool CHtmlBrowerPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    return m_pView != nullptr && m_pView->AcceptNavigation(url, isMainFrame);
}
