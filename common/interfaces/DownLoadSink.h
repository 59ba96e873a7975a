#pragma once
// Callbacks of one download (Fetchkit's CDownLoad). For each transfer: OnDownLoadBegin once
// before the first data, OnDataArrived for each block, then exactly one of OnDownLoadStatus (2)
// or OnDownLoadError; OnDownLoadStatus (1) may come before the data. Every call arrives on the
// GUI thread. Each returns true to go on.

#include "common/UnknownEx.h"
#include "platform/Guid.h"
#include "platform/Types.h"

// {419B6DA4-13BB-4463-A54D-4AE2CB35B981}
inline constexpr GUID IID_IDownLoadSink{0x419B6DA4, 0x13BB, 0x4463, {0xA5, 0x4D, 0x4A, 0xE2, 0xCB, 0x35, 0xB9, 0x81}};
inline constexpr DWORD VER_IDownLoadSink = 0x01010100;

// Values of OnDownLoadStatus.
inline constexpr int DOWNLOAD_STATUS_CONNECTED = 1;
inline constexpr int DOWNLOAD_STATUS_FINISHED = 2;

// Slots: the three of IUnknownEx, then these four.
struct IDownLoadSink : IUnknownEx {
    // The transfer failed or was given up; code: an HTTP status (400 and above) or a
    // DOWNLOAD_ERROR_ value of Fetchkit.
    virtual bool OnDownLoadError(int nErrorCode) = 0;
    virtual bool OnDownLoadStatus(int nStatus) = 0;
    virtual bool OnDataArrived(const void* pcbMailData, WORD wDataSize) = 0;
    // dwFileSize: the announced size (0 when unknown); the second value is reserved (0);
    // pszRemoteName: the remote path, whose text after the last '/' names the file.
    virtual bool OnDownLoadBegin(DWORD dwFileSize, DWORD dwReserved, const char* pszRemoteName) = 0;

protected:
    ~IDownLoadSink() = default;
};
