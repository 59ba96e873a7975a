#pragma once
// Logs the user in on the platform's web site inside the home page: fills the page's login form
// with the hall's account and password and submits it, but only in a page served from the
// portal's own origin (scheme, host and port of its address), so no other site ever receives
// the account or the password.

#include <functional>
#include <memory>
#include <string>

class CHtmlBrowerEx;

class CHomePageLogin {
public:
    // portalUrl gives the portal's address (GBK) at the time of each fill.
    CHomePageLogin(CHtmlBrowerEx* pHtmlBrower, std::function<std::string()> portalUrl);
    ~CHomePageLogin();
    CHomePageLogin(const CHomePageLogin&) = delete;
    CHomePageLogin& operator=(const CHomePageLogin&) = delete;

    // Walks the forms of the current document in order; within each, the elements named exactly
    // "username" and "password" get the account and the password (GBK). The first form after
    // whose elements both were found is submitted. The page answers later: onDone gets true when
    // a form was submitted, false otherwise (no document, a page of another origin, no such
    // fields); it is not called when this object or the view has gone.
    void AutoFillLoginForm(const char* pszAccount, const char* pszPassword, std::function<void(bool)> onDone = {});

    // "scheme://host[:port]" of an http(s) address as a page's location.origin writes it; empty
    // for anything else.
    static std::string OriginOf(const std::string& url);

private:
    CHtmlBrowerEx* m_pHtmlBrower;
    std::function<std::string()> m_PortalUrl;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
