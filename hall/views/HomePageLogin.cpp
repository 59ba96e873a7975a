#include "hall/views/HomePageLogin.h"

#include "hall/program/Globals.h"
#include "hall/views/HtmlBrowerEx.h"
#include "kits/corekit/GbkText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The values reach the page as JSON literals, never as script text.
constexpr char16_t kFillScript[] =
    u"(function(values){"
    u"var account=values[0],password=values[1],userFound=false,passwordFound=false;"
    u"if(!document||!document.forms)return false;"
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

}  // namespace

CHomePageLogin::CHomePageLogin(CHtmlBrowerEx* pHtmlBrower) : m_pHtmlBrower(pHtmlBrower) {}

CHomePageLogin::~CHomePageLogin()
{
    *m_pAlive = false;
}

void CHomePageLogin::AutoFillLoginForm(const char* pszAccount, const char* pszPassword, std::function<void(bool)> onDone)
{
    if (m_pHtmlBrower == nullptr) {
        if (onDone) onDone(false);
        return;
    }
    QJsonArray values{GbkToQString(pszAccount), GbkToQString(pszPassword)};
    QString script = QString::fromUtf16(kFillScript).arg(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    std::shared_ptr<bool> alive = m_pAlive;
    m_pHtmlBrower->ExecScript(QStringToGbk(script).constData(), [alive, onDone = std::move(onDone)](const QVariant& result) {
        if (*alive && onDone) onDone(result.toBool());
    });
}

bool CHomePageLogin::OnDocumentComplete()
{
    CHtmlBrowerEx* browser = m_pHtmlBrower;
    AutoFillLoginForm(g_GlobalUnits.m_UserData.szAccount, g_GlobalUnits.m_UserData.szPassword, [browser](bool filled) {
        // Filled once: later documents of the home page are left alone.
        if (filled && browser != nullptr) browser->SetDocumentCompleteSink(nullptr);
    });
    return false;
}
