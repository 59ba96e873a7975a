#pragma once
// Logs the user in on the platform's web site inside the home page: fills the page's login form
// with the hall's account and password and submits it. As the home page's document-complete
// sink it tries each completed document until one is filled, then leaves the page alone.

#include "hall/views/BrowserSinks.h"

#include <functional>
#include <memory>

class CHtmlBrowerEx;

class CHomePageLogin : public IDocumentCompleteSink {
public:
    explicit CHomePageLogin(CHtmlBrowerEx* pHtmlBrower);
    ~CHomePageLogin();
    CHomePageLogin(const CHomePageLogin&) = delete;
    CHomePageLogin& operator=(const CHomePageLogin&) = delete;

    // Walks the forms of the current document in order; within each, the elements named exactly
    // "username" and "password" get the account and the password (GBK). The first form after
    // whose elements both were found is submitted. The page answers later: onDone gets true when
    // a form was submitted, false otherwise (no document, no such fields); it is not called when
    // this object or the view has gone.
    void AutoFillLoginForm(const char* pszAccount, const char* pszPassword, std::function<void(bool)> onDone = {});

    // With the logged-in user's account and password (g_GlobalUnits); a fill that succeeds
    // removes this sink from the view. The answer comes later, so the result here is false.
    bool OnDocumentComplete() override;

private:
    CHtmlBrowerEx* m_pHtmlBrower;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
