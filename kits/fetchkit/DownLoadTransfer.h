#pragma once
// One transfer of a CDownLoad: follows its network reply and calls the sink. It may be disposed
// of from inside its own callbacks, so it never deletes itself while one is running.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class CDownLoad;
struct IDownLoadSink;
class QNetworkAccessManager;
class QNetworkReply;

class CDownLoadTransfer : public QObject {
    Q_OBJECT
public:
    CDownLoadTransfer(CDownLoad* owner, IDownLoadSink* sink);
    ~CDownLoadTransfer() override;

    void Start(QNetworkAccessManager* manager, const QUrl& url);
    // Ends with OnDownLoadError (code) from the event loop, unless abandoned first.
    void FailSoon(int code);

    bool InCallback() const { return m_nCallbackDepth > 0; }
    // True while any transfer of this thread is calling its sink: network objects are then on
    // the stack and may only be deleted later.
    static bool AnyCallbackRunning();
    // Asked to stop from inside one of its callbacks: ends with OnDownLoadError when it returns.
    void RequestStop() { m_bStopRequested = true; }
    // No further callback of any kind; the transfer goes away as soon as it may.
    void Abandon();

private:
    void OnReadyRead();
    void OnFinished();
    // Begin and status 1, once, when the answer is a success; false when the sink stopped.
    bool EnsureBegun();
    bool DeliverData();
    // Calls the sink; false when the transfer must not go on.
    template <class F>
    bool Call(F&& callback);
    void End(bool success, int code);
    void DropReply();
    void DisposeWhenIdle();
    int HttpStatus() const;

    CDownLoad* m_pOwner;
    IDownLoadSink* m_pSink;
    QPointer<QNetworkReply> m_pReply;
    int m_nCallbackDepth = 0;
    bool m_bBegun = false;
    bool m_bEnded = false;
    bool m_bStopRequested = false;
    bool m_bAbandoned = false;
    bool m_bDisposeRequested = false;
};
