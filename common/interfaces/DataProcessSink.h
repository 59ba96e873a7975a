#pragma once
// Receiver of the calculation records that arrive on the hall's pipe. SessionGateway's engine
// implements it; the pipe server engine calls it from its own threads.

#include "common/UnknownEx.h"
#include "platform/Guid.h"
#include "platform/Types.h"

// {3FBB363A-898E-444F-8EDF-0AD6F660162B}
inline constexpr GUID IID_IDataProcessSink{
    0x3FBB363A, 0x898E, 0x444F, {0x8E, 0xDF, 0x0A, 0xD6, 0xF6, 0x60, 0x16, 0x2B}};
inline constexpr DWORD VER_IDataProcessSink = 0x01010000;

// Slots: the three of IUnknownEx, then ProcessData.
struct IDataProcessSink : IUnknownEx {
    // Handles one request record (requestSize bytes at request) and fills response, a buffer of
    // at least 61,960 bytes (sizeof(ComputeResponse)), setting *responseSize to the number of
    // bytes to send back. A null request or a size of 0 leaves *responseSize untouched; a
    // record of the wrong size sets it to 0. The result is the sink's own status (0 = handled).
    virtual int ProcessData(const void* request, int requestSize, void* response, int* responseSize) = 0;
};
