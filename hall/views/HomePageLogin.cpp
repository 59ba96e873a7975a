#include "hall/views/HomePageLogin.h"

#include "hall/views/HtmlBrowerEx.h"
#include "kits/corekit/GbkText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

// The values reach the page as JSON literals, never as script text. The page's own origin is
// checked where the script runs, so a navigation between the check here and the run cannot
// hand the values to another site.
constexpr char16_t kFillScript[] =
    u"(function(values){"
    u"var account=values[0],password=values[1],userFound=false,passwordFound=false;"
    u"if(!document||!document.forms||window.location.origin!==values[2])return false;"
    u"for(var f=0;f<document.forms.length;++f){"
    u"var elements=document.forms[f].elements;"
    u"for(var e=0;e<elements.length&&!(userFound&&passwordFound);++e){"
    u"var name=elements[e].name;"
    u"if(name===\"username\"){elements[e].value=account;userFound=true;}"
    u"else if(name===\"password\"){elements[e].value=password;passwordFound=true;}"
    u"}"
    u"if(userFound&&passwordFound){HTMLFormElement.prototype.submit.call(document.forms[f]);return true;}"
    u"}"
    u"return false;"
    u"})(%1)";

std::string OriginOfUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return "";
    int port = url.port();
    if ((scheme == u"http" && port == 80) || (scheme == u"https" && port == 443)) port = -1;
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(url.host());
    origin.setPort(port);
    return origin.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

CHomePageLogin::CHomePageLogin(CHtmlBrowerEx* pHtmlBrower, std::function<std::string()> portalUrl)
    : m_pHtmlBrower(pHtmlBrower), m_PortalUrl(std::move(portalUrl)) {}

CHomePageLogin::~CHomePageLogin()
{
    *m_pAlive = false;
}

std::string CHomePageLogin::OriginOf(const std::string& url)
{
    const QString text = GbkToQString(url.c_str()).trimmed();
    return text.isEmpty() ? std::string() : OriginOfUrl(QUrl::fromUserInput(text));
}

void CHomePageLogin::AutoFillLoginForm(const char* pszAccount, const char* pszPassword, std::function<void(bool)> onDone)
{
    const std::string portal = m_PortalUrl ? OriginOf(m_PortalUrl()) : std::string();
    // No portal, or a page from elsewhere: nothing of the login goes into the page.
    if (m_pHtmlBrower == nullptr || portal.empty() || OriginOfUrl(m_pHtmlBrower->url()) != portal) {
        if (onDone) onDone(false);
        return;
    }
    QJsonArray values{GbkToQString(pszAccount), GbkToQString(pszPassword), QString::fromStdString(portal)};
    QString script = QString::fromUtf16(kFillScript).arg(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    std::shared_ptr<bool> alive = m_pAlive;
    m_pHtmlBrower->ExecScript(QStringToGbk(script).constData(), [alive, onDone = std::move(onDone)](const QVariant& result) {
        if (*alive && onDone) onDone(result.toBool());
    });
}
