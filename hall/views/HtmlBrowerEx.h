#pragma once
// The hall's web view: a link that asks for a new window opens in this view, the pages' script
// errors are swallowed, a page cannot close the view, and the owner hears of completed documents
// and of back/forward state changes. Whoever creates it owns and deletes it.

#include "hall/views/BrowserSinks.h"
#include "kits/corekit/HtmlBrower.h"

#include <string>

class CHtmlBrowerEx : public CHtmlBrower {
public:
    explicit CHtmlBrowerEx(QWidget* parent = nullptr);
    ~CHtmlBrowerEx() override;

    // Returns the sink stored; null removes it.
    IDocumentCompleteSink* SetDocumentCompleteSink(IDocumentCompleteSink* pSink);
    void SetCommandStateChangeSink(ICommandStateChangeSink* pSink);

    // The web address the status text last showed, empty otherwise.
    const std::string& GetLastUrl() const { return m_strLastUrl; }

protected:
    void OnNavigateComplete2(const char* pszURL) override;
    void OnBeforeNavigate2(const char* pszURL, BOOL* pbCancel) override;
    void OnStatusTextChange(const char* pszText) override;
    void OnCommandStateChange(long nCommand, BOOL bEnable) override;
    void OnDownloadComplete() override;
    void OnTitleChange(const char* pszText) override;
    void OnNewWindow2(const char* pszURL, BOOL* pbCancel) override;
    void OnDocumentComplete(const char* pszURL) override;
    void OnWindowClosing(BOOL bIsChildWindow, BOOL* pbCancel) override;

    std::string m_strLastUrl;
    IDocumentCompleteSink* m_pDocumentCompleteSink = nullptr;
    ICommandStateChangeSink* m_pCommandStateChangeSink = nullptr;
};
