#pragma once
// Tick count, sleep and local time text.

#include "platform/Types.h"

#include <string>

// Milliseconds of a monotonic clock; wraps around after 49.7 days like the Windows one.
DWORD GetTickCount();
unsigned long long GetTickCount64();
void Sleep(DWORD ms);
// strftime over the local time now; empty for a null format.
std::string FormatLocalTime(const char* strftimeFormat);
