#pragma once
// One HTTP download at a time, handed block by block to an IDownLoadSink on the GUI thread.
//
// For each transfer the sink gets OnDownLoadBegin once, OnDownLoadStatus (1), OnDataArrived per
// block and then exactly one end: OnDownLoadStatus (2) or OnDownLoadError. CloseDownLoad called
// from outside the callbacks ends the transfer silently: no callback follows it. A sink that
// stops its transfer from inside one of its callbacks (CloseDownLoad, or a false result) still
// gets its end, OnDownLoadError (DOWNLOAD_ERROR_CANCELLED), right after that callback returns,
// so that whoever waits for the end goes on.
//
// Create and use it on the thread that runs the Qt event loop; the callbacks come from there.

#include "common/UnknownEx.h"

#include <QNetworkProxy>

#include <string>

class QNetworkAccessManager;
class CDownLoadTransfer;

// Codes of OnDownLoadError besides HTTP statuses (400 and above).
constexpr int DOWNLOAD_ERROR_CONNECT = 1;    // the server cannot be reached
constexpr int DOWNLOAD_ERROR_TIMEOUT = 2;    // no data for too long
constexpr int DOWNLOAD_ERROR_PROXY = 3;      // the proxy refused, or its login failed
constexpr int DOWNLOAD_ERROR_BAD_URL = 4;    // not an http or https address
constexpr int DOWNLOAD_ERROR_CANCELLED = 5;  // the sink stopped the transfer
constexpr int DOWNLOAD_ERROR_TRANSFER = 6;   // any other failure on the way

class CDownLoad {
public:
    CDownLoad();
    CDownLoad(const CDownLoad&) = delete;
    CDownLoad& operator=(const CDownLoad&) = delete;
    ~CDownLoad();

    // The HTTP proxy for the transfers started from now on (texts in the hall's code page); an
    // empty host means a direct connection. User and password answer the proxy's login.
    void SetProxyInfo(const std::string& strProxyServer, unsigned short wProxyPort, const std::string& strUserName,
                      const std::string& strPassword);

    // Starts fetching the address for the sink (asked for IDownLoadSink). False when a transfer
    // is still running or the sink has no IDownLoadSink; false too for an address that is not
    // http or https, and then the sink gets OnDownLoadError (DOWNLOAD_ERROR_BAD_URL) shortly.
    bool PerformDownLoad(const char* pszUrl, IUnknownEx* pIUnknownEx);

    // Stops the transfer; false when none runs.
    bool CloseDownLoad();

private:
    friend class CDownLoadTransfer;
    void TransferEnded(CDownLoadTransfer* transfer);

    QNetworkAccessManager* m_pManager = nullptr;
    CDownLoadTransfer* m_pTransfer = nullptr;
    QNetworkProxy m_Proxy{QNetworkProxy::NoProxy};
};
