/*
 * Runs one download at a time: PerformDownLoad() creates a CDownLoadTransfer for the caller's
 * sink, CloseDownLoad() or the destructor lets go of it, and TransferEnded() frees the slot for
 * the next. m_pTransfer marks that slot; while it is set, a new download is refused.
 */
#include "kits/fetchkit/DownLoad.h"

#include "common/interfaces/DownLoadSink.h"
#include "kits/corekit/GbkText.h"
#include "kits/fetchkit/DownLoadTransfer.h"

#include <QNetworkAccessManager>
#include <QUrl>

CDownLoad::CDownLoad() = default;

CDownLoad::~CDownLoad()
{
    bool busy = CDownLoadTransfer::AnyCallbackRunning();
    if (m_pTransfer != nullptr) {
        CDownLoadTransfer* transfer = m_pTransfer;
        // Cleared first, so a TransferEnded() call arriving during Abandon() would find nothing to
        // do.
        m_pTransfer = nullptr;
        transfer->Abandon();
    }
    // Destroyed from inside a callback: the reply that called us is still on the stack.
    if (m_pManager != nullptr && busy) {
        m_pManager->deleteLater();
    } else {
        delete m_pManager;
    }
}

void CDownLoad::SetProxyInfo(const std::string& strProxyServer, unsigned short wProxyPort,
                             const std::string& strUserName, const std::string& strPassword)
{
    QString host = GbkToQString(strProxyServer).trimmed();
    if (host.isEmpty()) {
        m_Proxy = QNetworkProxy(QNetworkProxy::NoProxy);
        return;
    }
    m_Proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, wProxyPort, GbkToQString(strUserName),
                            GbkToQString(strPassword));
}

bool CDownLoad::PerformDownLoad(const char* pszUrl, IUnknownEx* pIUnknownEx)
{
    // Refusals up to the sink check come before a transfer exists, so they bring no callback,
    // unlike a bad address further down.
    if (m_pTransfer != nullptr || pIUnknownEx == nullptr) return false;
    auto* sink = static_cast<IDownLoadSink*>(pIUnknownEx->QueryInterface(IID_IDownLoadSink, VER_IDownLoadSink));
    if (sink == nullptr) return false;
    if (m_pManager == nullptr) m_pManager = new QNetworkAccessManager();
    // Never the environment's or the system's proxy: only what the hall set.
    m_pManager->setProxy(m_Proxy);

    m_pTransfer = new CDownLoadTransfer(this, sink);
    QUrl url(GbkToQString(pszUrl).trimmed(), QUrl::TolerantMode);
    QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        // The hall does not look at the result: the end callback still has to come.
        m_pTransfer->FailSoon(DOWNLOAD_ERROR_BAD_URL);
        return false;
    }
    m_pTransfer->Start(m_pManager, url);
    return true;
}

bool CDownLoad::CloseDownLoad()
{
    if (m_pTransfer == nullptr) return false;
    if (m_pTransfer->InCallback()) {
        // The slot stays taken until TransferEnded(), so a new download started from inside this
        // callback is still refused.
        m_pTransfer->RequestStop();
        return true;
    }
    CDownLoadTransfer* transfer = m_pTransfer;
    m_pTransfer = nullptr;
    transfer->Abandon();
    return true;
}

void CDownLoad::TransferEnded(CDownLoadTransfer* transfer)
{
    // A late call from an abandoned transfer must not clear the one that followed it.
    if (m_pTransfer == transfer) m_pTransfer = nullptr;
}
