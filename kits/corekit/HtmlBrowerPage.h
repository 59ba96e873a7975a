#pragma once
// The page behind a CHtmlBrower: hands navigation requests of the page to its view.

#include <QWebEnginePage>

class CHtmlBrower;

class CHtmlBrowerPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit CHtmlBrowerPage(CHtmlBrower* view);
    // The view is going away: requests from now on are refused without asking it.
    void DetachView() { m_pView = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    CHtmlBrower* m_pView;
};
