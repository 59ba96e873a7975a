#pragma once
// Pipekit's engines: the hall's pipe server, which hands every record a client writes to an
// IDataProcessSink and writes the answer back, and the bridge's pipe client.
//
// The pipe "\\.\Pipe\OstraPipe" is a local SOCK_SEQPACKET socket named after it in a private
// folder of the user's runtime directory: one write is one message, one read one whole message.
// Both ends refuse a peer that runs as another user.

#include "common/UnknownEx.h"
#include "common/interfaces/DataProcessSink.h"
#include "platform/Guid.h"
#include "platform/Types.h"

inline constexpr const char* VELK_PIPE_NAME = "\\\\.\\Pipe\\OstraPipe";

// {90533957-98E0-43E4-A60E-11FF0AB93C2F}
inline constexpr GUID IID_INamedPipeServerEngine{
    0x90533957, 0x98E0, 0x43E4, {0xA6, 0x0E, 0x11, 0xFF, 0x0A, 0xB9, 0x3C, 0x2F}};
inline constexpr DWORD VER_INamedPipeServerEngine = 0x01010000;

// {10533958-98E0-43E4-A60E-11FF0AB93C2F}
inline constexpr GUID IID_INamedPipeClientEngine{
    0x10533958, 0x98E0, 0x43E4, {0xA6, 0x0E, 0x11, 0xFF, 0x0A, 0xB9, 0x3C, 0x2F}};
inline constexpr DWORD VER_INamedPipeClientEngine = 0x01010000;

// Slots: the three of IUnknownEx, then SetSink, Start, Stop, GetClientCount.
struct INamedPipeServerEngine : IUnknownEx {
    // The receiver of every record; set it before Start. Not owned. False for a null sink or
    // while the server runs.
    virtual bool SetSink(IDataProcessSink* sink) = 0;
    // Opens the pipe and serves clients, one thread each. reserved must be 0. True when the pipe
    // is being served afterwards (also when it already was); false without a sink, when the pipe
    // folder is not private, or when another live server holds the pipe.
    virtual bool Start(DWORD reserved) = 0;
    // Closes the pipe and every connection and waits for every thread, including one inside
    // ProcessData. No call reaches the sink after it returns. Start works again afterwards.
    // Must not be called from inside ProcessData.
    virtual void Stop() = 0;
    // Clients connected now.
    virtual int GetClientCount() = 0;
};

// Slots: the three of IUnknownEx, then Connect, Close, Read, Write, IsConnected, SetMode.
// One thread at a time per engine for Connect/Read/Write; IsConnected and Close from any thread.
struct INamedPipeClientEngine : IUnknownEx {
    // Opens a connection to the pipe (the Windows name, e.g. VELK_PIPE_NAME), closing any
    // connection held before. False when no server of this user serves it.
    virtual bool Connect(const char* pipeName) = 0;
    // Closes the connection; an answer still on its way is dropped with it.
    virtual void Close() = 0;
    // Waits for one whole message. False on a hang-up, on an error, or when the message was
    // longer than size (then *bytesRead = size and the last error is ERROR_MORE_DATA).
    // reserved must be null.
    virtual bool Read(void* buffer, DWORD size, DWORD* bytesRead, void* reserved) = 0;
    // Sends size bytes (at least 1) as one message. reserved must be null.
    virtual bool Write(const void* buffer, DWORD size, DWORD* bytesWritten, void* reserved) = 0;
    // True while the connection is open; false once the server has hung up.
    virtual bool IsConnected() = 0;
    // (0, 1): message reads, blocking; the only mode the pipe has. False when not connected or
    // for any other mode.
    virtual bool SetMode(DWORD readMode, DWORD blocking) = 0;
};
