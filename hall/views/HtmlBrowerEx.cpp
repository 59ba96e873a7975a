#include "hall/views/HtmlBrowerEx.h"

#include <cstring>

namespace {

// Installed after every navigation so that a page's script errors are not reported.
constexpr char kSilenceErrors[] = "function fnOnError(){return true;}window.onerror=fnOnError;";

bool IsWebAddress(const char* text) {
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (std::strncmp(text, scheme, std::strlen(scheme)) == 0) return true;
    }
    return false;
}

}  // namespace

CHtmlBrowerEx::CHtmlBrowerEx(QWidget* parent) : CHtmlBrower(parent) {}

CHtmlBrowerEx::~CHtmlBrowerEx() = default;

IDocumentCompleteSink* CHtmlBrowerEx::SetDocumentCompleteSink(IDocumentCompleteSink* pSink)
{
    m_pDocumentCompleteSink = pSink;
    return m_pDocumentCompleteSink;
}

void CHtmlBrowerEx::SetCommandStateChangeSink(ICommandStateChangeSink* pSink)
{
    m_pCommandStateChangeSink = pSink;
}

void CHtmlBrowerEx::OnNavigateComplete2(const char* pszURL)
{
    ExecScript(kSilenceErrors);
    CHtmlBrower::OnNavigateComplete2(pszURL);
}

void CHtmlBrowerEx::OnBeforeNavigate2(const char* pszURL, BOOL* pbCancel)
{
    CHtmlBrower::OnBeforeNavigate2(pszURL, pbCancel);
}

void CHtmlBrowerEx::OnStatusTextChange(const char* pszText)
{
    m_strLastUrl.clear();
    if (pszText != nullptr && pszText[0] != '\0' && IsWebAddress(pszText)) m_strLastUrl = pszText;
    CHtmlBrower::OnStatusTextChange(pszText);
}

void CHtmlBrowerEx::OnCommandStateChange(long nCommand, BOOL bEnable)
{
    // The sink may remove itself or destroy this view's owner's state; read it once.
    if (ICommandStateChangeSink* sink = m_pCommandStateChangeSink) sink->OnCommandStateChange(nCommand, bEnable);
    CHtmlBrower::OnCommandStateChange(nCommand, bEnable);
}

void CHtmlBrowerEx::OnDownloadComplete()
{
    CHtmlBrower::OnDownloadComplete();
}

void CHtmlBrowerEx::OnTitleChange(const char* pszText)
{
    CHtmlBrower::OnTitleChange(pszText);
}

void CHtmlBrowerEx::OnNewWindow2(const char* pszURL, BOOL* pbCancel)
{
    // No windows of our own: the address the page asked for opens here (the link last hovered
    // need not be the one clicked, nor a script's window the hovered link).
    *pbCancel = TRUE;
    if (pszURL != nullptr && IsWebAddress(pszURL)) {
        std::string url = pszURL;
        Navigate(url.c_str());
    }
}

void CHtmlBrowerEx::OnDocumentComplete(const char* pszURL)
{
    CHtmlBrower::OnDocumentComplete(pszURL);
    if (IDocumentCompleteSink* sink = m_pDocumentCompleteSink) sink->OnDocumentComplete();
}

void CHtmlBrowerEx::OnWindowClosing(BOOL /*bIsChildWindow*/, BOOL* pbCancel)
{
    // A page's window.close() must not take the view away.
    *pbCancel = TRUE;
}
