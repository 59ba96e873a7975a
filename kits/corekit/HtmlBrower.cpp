/*
 * Turns the signals of a web page into calls of virtual handlers that derived views override. The
 * constructor connects the page; load results, address changes, new windows and close requests
 * then reach the On handlers through private methods or small lambdas. Handlers given a BOOL
 * pointer can veto the step. Since a handler may delete the view, the load, new-window and history
 * code watches it with a QPointer before going on.
 */
#include "kits/corekit/HtmlBrower.h"

#include "kits/corekit/GbkText.h"
#include "kits/corekit/HtmlBrowerPage.h"

#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>

CHtmlBrower::CHtmlBrower(QWidget* parent) : QWebEngineView(parent)
{
    auto* page = m_pPage = new CHtmlBrowerPage(this);
    setPage(page);
    connect(page, &QWebEnginePage::loadFinished, this, &CHtmlBrower::HandleLoadFinished);
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl&) { UpdateCommandState(); });
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& link) {
        // An empty link means the pointer has left it. constData of an empty QByteArray is still a
        // valid empty string, so the handler gets no null pointer.
        QByteArray text = link.isEmpty() ? QByteArray() : QUrl(link).toEncoded();
        OnStatusTextChange(text.constData());
    });
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        OnTitleChange(QStringToGbk(title).constData());
    });
    connect(page, &QWebEnginePage::newWindowRequested, this, &CHtmlBrower::HandleNewWindow);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &CHtmlBrower::HandleCloseRequest);
    // Matches m_bEnableBrowser, which starts false: the widget takes no input until
    // EnableBrowser(true).
    setEnabled(false);
}

CHtmlBrower::~CHtmlBrower()
{
    *m_pAlive = false;
    // The page outlives this part of the view for a moment (it is a child): cut it loose.
    m_pPage->DetachView();
    disconnect(m_pPage, nullptr, this, nullptr);
}

void CHtmlBrower::EnableBrowser(bool bEnable)
{
    // The old flag is tested before it is overwritten, so only a switch from on to off stops the
    // load.
    if (!bEnable && m_bEnableBrowser) page()->triggerAction(QWebEnginePage::Stop);
    m_bEnableBrowser = bEnable;
    setEnabled(bEnable);
}

bool CHtmlBrower::Navigate(const char* pszURL)
{
    if (!m_bEnableBrowser || pszURL == nullptr) return false;
    QString text = GbkToQString(pszURL).trimmed();
    if (text.isEmpty()) return false;
    QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid()) return false;
    // This only starts the load: true means the address was accepted, and OnBeforeNavigate2 can
    // still cancel it.
    load(url);
    return true;
}

void CHtmlBrower::GoBack()
{
    if (m_bEnableBrowser) back();
}

void CHtmlBrower::GoForward()
{
    if (m_bEnableBrowser) forward();
}

void CHtmlBrower::Refresh()
{
    if (m_bEnableBrowser) reload();
}

void CHtmlBrower::Stop()
{
    stop();
}

void CHtmlBrower::ExecScript(const char* pszScript, std::function<void(const QVariant&)> onResult)
{
    if (pszScript == nullptr) return;
    // The callback keeps its own reference to the flag, so it can be read after the view and its
    // members are gone.
    std::shared_ptr<bool> alive = m_pAlive;
    page()->runJavaScript(GbkToQString(pszScript), [alive, onResult = std::move(onResult)](const QVariant& result) {
        if (*alive && onResult) onResult(result);
    });
}

QByteArray CHtmlBrower::GetLocationURL() const
{
    return url().toEncoded();
}

bool CHtmlBrower::AcceptNavigation(const QUrl& url, bool isMainFrame)
{
    // Frames inside a page load without asking the handler.
    if (!isMainFrame) return true;
    BOOL cancel = FALSE;
    OnBeforeNavigate2(url.toEncoded().constData(), &cancel);
    return !cancel;
}

void CHtmlBrower::HandleLoadFinished(bool ok)
{
    QPointer<CHtmlBrower> self(this);
    // Taken once, before the handlers run, as one of them may navigate on and change url().
    QByteArray address = url().toEncoded();
    if (ok) OnNavigateComplete2(address.constData());
    if (!self) return;
    OnDownloadComplete();
    if (!self) return;
    UpdateCommandState();
    if (!self) return;
    if (ok) OnDocumentComplete(address.constData());
}

void CHtmlBrower::HandleNewWindow(QWebEngineNewWindowRequest& request)
{
    BOOL cancel = FALSE;
    QByteArray address = request.requestedUrl().toEncoded();
    QPointer<CHtmlBrower> self(this);
    OnNewWindow2(address.constData(), &cancel);
    // A request that is not opened anywhere is dropped, which is how a cancel takes effect.
    if (self && !cancel) request.openIn(page());
}

void CHtmlBrower::HandleCloseRequest()
{
    BOOL cancel = FALSE;
    OnWindowClosing(FALSE, &cancel);
    if (!cancel) close();
}

void CHtmlBrower::UpdateCommandState()
{
    QPointer<CHtmlBrower> self(this);
    QWebEngineHistory* history = page()->history();
    bool back = history->canGoBack();
    bool forward = history->canGoForward();
    // An empty optional differs from both true and false, so the first call reports both
    // directions and later calls only changes. The new value is stored before the handler runs, so
    // a nested call does not report it twice.
    if (m_bCanGoForward != forward) {
        m_bCanGoForward = forward;
        OnCommandStateChange(CSC_NAVIGATEFORWARD, forward ? TRUE : FALSE);
        if (!self) return;
    }
    if (m_bCanGoBack != back) {
        m_bCanGoBack = back;
        OnCommandStateChange(CSC_NAVIGATEBACK, back ? TRUE : FALSE);
    }
}

void CHtmlBrower::OnNavigateComplete2(const char*) {}
void CHtmlBrower::OnBeforeNavigate2(const char*, BOOL*) {}
void CHtmlBrower::OnStatusTextChange(const char*) {}
void CHtmlBrower::OnCommandStateChange(long, BOOL) {}
void CHtmlBrower::OnDownloadComplete() {}
void CHtmlBrower::OnTitleChange(const char*) {}
void CHtmlBrower::OnNewWindow2(const char*, BOOL*) {}
void CHtmlBrower::OnDocumentComplete(const char*) {}
void CHtmlBrower::OnWindowClosing(BOOL, BOOL*) {}
