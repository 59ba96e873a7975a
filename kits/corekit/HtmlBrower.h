#pragma once
// The hall's browser view: a web view whose navigation events reach virtual handlers named as
// the hall's views expect them. Narrow texts in and out are in the hall's code page (GBK);
// addresses are handed out in their encoded (ASCII) form, so they can be navigated to again.
// Everything runs on the GUI thread.

#include "platform/Types.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>

class CHtmlBrowerPage;
class QWebEngineNewWindowRequest;

// Command-state codes of OnCommandStateChange.
constexpr long CSC_NAVIGATEFORWARD = 1;
constexpr long CSC_NAVIGATEBACK = 2;

class CHtmlBrower : public QWebEngineView {
    Q_OBJECT
    friend class CHtmlBrowerPage;

public:
    explicit CHtmlBrower(QWidget* parent = nullptr);
    ~CHtmlBrower() override;

    // Switches the view on or off; a view starts off, and navigates only while on. Switching
    // off stops a load in progress.
    void EnableBrowser(bool bEnable);
    bool IsBrowserEnabled() const { return m_bEnableBrowser; }

    // Loads an address ("127.0.0.1" means http://127.0.0.1/). False when the view is off or
    // the address is empty or unusable.
    bool Navigate(const char* pszURL);

    // The browser object's navigation commands.
    void GoBack();
    void GoForward();
    void Refresh();
    void Stop();

    // Runs script in the current page. The result arrives later on the GUI thread, and only
    // while this view still exists.
    void ExecScript(const char* pszScript, std::function<void(const QVariant&)> onResult = {});

    // The address of the current page, encoded.
    QByteArray GetLocationURL() const;

protected:
    // Navigation events, in the order of the view's event slots. The base versions do nothing
    // unless noted; derived views call them as their "base handling".
    virtual void OnNavigateComplete2(const char* pszURL);
    // Before a page of the main frame is loaded; setting *pbCancel keeps the current page.
    virtual void OnBeforeNavigate2(const char* pszURL, BOOL* pbCancel);
    // The status text: the address of the hovered link, empty when the pointer leaves it.
    virtual void OnStatusTextChange(const char* pszText);
    // Back (CSC_NAVIGATEBACK) or forward (CSC_NAVIGATEFORWARD) became possible or impossible.
    virtual void OnCommandStateChange(long nCommand, BOOL bEnable);
    // A load ended, whether or not it succeeded.
    virtual void OnDownloadComplete();
    virtual void OnTitleChange(const char* pszText);
    // A page asks for a new window (a link with a target, window.open). When not cancelled the
    // address opens in this view: the hall never opens browser windows of its own.
    virtual void OnNewWindow2(const char* pszURL, BOOL* pbCancel);
    // The page of the main frame has loaded.
    virtual void OnDocumentComplete(const char* pszURL);
    // The page's script asks to close the window; when not cancelled the view closes.
    virtual void OnWindowClosing(BOOL bIsChildWindow, BOOL* pbCancel);

private:
    bool AcceptNavigation(const QUrl& url, bool isMainFrame);
    void HandleLoadFinished(bool ok);
    void HandleNewWindow(QWebEngineNewWindowRequest& request);
    void HandleCloseRequest();
    void UpdateCommandState();

    CHtmlBrowerPage* m_pPage = nullptr;
    // Cleared first thing on destruction: late script results must not reach a dying view.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
    bool m_bEnableBrowser = false;
    std::optional<bool> m_bCanGoBack;
    std::optional<bool> m_bCanGoForward;
};
