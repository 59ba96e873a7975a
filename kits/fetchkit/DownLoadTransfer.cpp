/*
 * Carries one GET from the request to a single end report, turning network signals into sink
 * calls. Readable data first triggers the begin announcement and then goes out in blocks; the
 * finished signal covers whatever is left and decides between success and an error code. Sink
 * calls made along the way go through Call, and the end report comes from End. Since a sink may
 * stop or destroy the downloader from inside a call, code that resumes after one rechecks the
 * ended and abandoned flags and the reply pointer.
 */
#include "kits/fetchkit/DownLoadTransfer.h"

#include "common/interfaces/DownLoadSink.h"
#include "kits/corekit/GbkText.h"
#include "kits/fetchkit/DownLoad.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <limits>

// Blocks handed to the sink fit its WORD size.
static constexpr qint64 kBlockSize = 32 * 1024;
// A transfer that receives nothing for this long is given up.
static constexpr int kIdleTimeOutMs = 30000;

// Counts the sink calls of the whole thread, nested ones included, whereas m_nCallbackDepth covers
// a single transfer.
static thread_local int t_nSinkCalls = 0;

bool CDownLoadTransfer::AnyCallbackRunning()
{
    return t_nSinkCalls > 0;
}

CDownLoadTransfer::CDownLoadTransfer(CDownLoad* owner, IDownLoadSink* sink) : m_pOwner(owner), m_pSink(sink) {}

CDownLoadTransfer::~CDownLoadTransfer()
{
    DropReply();
}

void CDownLoadTransfer::Start(QNetworkAccessManager* manager, const QUrl& url)
{
    QNetworkRequest request(url);
    // The bytes as the server holds them: the announced size is then the size delivered.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kIdleTimeOutMs);
    m_pReply = manager->get(request);
    connect(m_pReply, &QNetworkReply::readyRead, this, &CDownLoadTransfer::OnReadyRead);
    connect(m_pReply, &QNetworkReply::finished, this, &CDownLoadTransfer::OnFinished);
}

void CDownLoadTransfer::FailSoon(int code)
{
    // With this as context the timer is dropped if the transfer is destroyed first; the zero delay
    // lets the caller return before the sink hears of the failure.
    QTimer::singleShot(0, this, [this, code] { End(false, code); });
}

void CDownLoadTransfer::Abandon()
{
    m_bAbandoned = true;
    m_pOwner = nullptr;
    DropReply();
    // Inside a callback our own frames are still on the stack.
    if (InCallback()) {
        deleteLater();
    } else {
        delete this;
    }
}

int CDownLoadTransfer::HttpStatus() const
{
    return m_pReply ? m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

template <class F>
bool CDownLoadTransfer::Call(F&& callback)
{
    if (m_bAbandoned || m_bEnded) return false;
    ++m_nCallbackDepth;
    ++t_nSinkCalls;
    bool goOn = false;
    try {
        goOn = callback(m_pSink);
    } catch (...) {
        goOn = false;  // nothing may cross back into the network layer
    }
    --t_nSinkCalls;
    --m_nCallbackDepth;
    // The sink may have abandoned the transfer during the call, which overrules even a true
    // result.
    if (m_bAbandoned) return false;
    if (!goOn || m_bStopRequested) {
        End(false, DOWNLOAD_ERROR_CANCELLED);
        return false;
    }
    return true;
}

bool CDownLoadTransfer::EnsureBegun()
{
    if (m_bBegun) return true;
    int status = HttpStatus();
    if (status < 200 || status >= 300) return false;
    // Set before the sink runs, so that an event loop nested in its callback cannot announce the
    // transfer twice.
    m_bBegun = true;
    qint64 length = m_pReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // A missing length reads as 0, and one too large is capped: 5 GiB (5368709120) is announced as
    // 4294967295.
    DWORD size = length <= 0 ? 0
                 : length > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                              : static_cast<DWORD>(length);
    QByteArray name = QStringToGbk(m_pReply->url().path(QUrl::FullyDecoded));
    if (!Call([&](IDownLoadSink* sink) { return sink->OnDownLoadBegin(size, 0, name.constData()); })) return false;
    return Call([](IDownLoadSink* sink) { return sink->OnDownLoadStatus(DOWNLOAD_STATUS_CONNECTED); });
}

bool CDownLoadTransfer::DeliverData()
{
    while (m_pReply && m_pReply->bytesAvailable() > 0) {
        QByteArray block = m_pReply->read(kBlockSize);
        if (block.isEmpty()) break;
        auto size = static_cast<WORD>(block.size());
        if (!Call([&](IDownLoadSink* sink) { return sink->OnDataArrived(block.constData(), size); })) return false;
    }
    return !m_bEnded && !m_bAbandoned;
}

void CDownLoadTransfer::OnReadyRead()
{
    if (m_bEnded || m_bAbandoned || !m_pReply) return;
    if (!EnsureBegun()) {
        // An error page is not the file: drop it and wait for the end.
        if (!m_bEnded && !m_bAbandoned && m_pReply) m_pReply->readAll();
        return;
    }
    DeliverData();
}

static int ErrorCode(QNetworkReply::NetworkError error, int status, bool begun)
{
    // Tested before the status, because a proxy's refused login comes with status 407 and would
    // otherwise be returned as that number.
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError) {
        return DOWNLOAD_ERROR_PROXY;
    }
    if (status >= 400) return status;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return DOWNLOAD_ERROR_CONNECT;
    case QNetworkReply::RemoteHostClosedError:
        return begun ? DOWNLOAD_ERROR_TRANSFER : DOWNLOAD_ERROR_CONNECT;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // what the idle time-out reports
        return DOWNLOAD_ERROR_TIMEOUT;
    default:
        return DOWNLOAD_ERROR_TRANSFER;
    }
}

void CDownLoadTransfer::OnFinished()
{
    if (m_bEnded || m_bAbandoned || !m_pReply) return;
    QNetworkReply::NetworkError error = m_pReply->error();
    int status = HttpStatus();
    if (error == QNetworkReply::NoError && status >= 200 && status < 300) {
        // An empty body gives no readable data, so begin is announced only here; a false result
        // means that the transfer has already ended or was abandoned.
        if (!EnsureBegun() || !DeliverData()) return;
        End(true, 0);
        return;
    }
    // An answer such as 304 has no network error but brings no file either, so it becomes
    // DOWNLOAD_ERROR_TRANSFER.
    End(false, error == QNetworkReply::NoError && status < 400 ? DOWNLOAD_ERROR_TRANSFER : ErrorCode(error, status, m_bBegun));
}

void CDownLoadTransfer::End(bool success, int code)
{
    if (m_bEnded || m_bAbandoned) return;
    m_bEnded = true;
    DropReply();
    // The owner is free again before the sink hears of the end: it may start the next one.
    CDownLoad* owner = m_pOwner;
    m_pOwner = nullptr;
    if (owner != nullptr) owner->TransferEnded(this);
    ++m_nCallbackDepth;
    ++t_nSinkCalls;
    try {
        if (success) {
            m_pSink->OnDownLoadStatus(DOWNLOAD_STATUS_FINISHED);
        } else {
            m_pSink->OnDownLoadError(code);
        }
    } catch (...) {
    }
    --t_nSinkCalls;
    --m_nCallbackDepth;
    // Deferred because End can run below Call and DeliverData, whose frames still belong to this
    // object.
    deleteLater();
}

void CDownLoadTransfer::DropReply()
{
    if (!m_pReply) return;
    QNetworkReply* reply = m_pReply;
    // Cleared and disconnected before abort, which emits finished at once and would otherwise
    // re-enter OnFinished.
    m_pReply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
}
