// What the operations read out of the service's answers, in one place so that the fuzz target
// runs exactly the reading the library does.
#pragma once

#include "session_gateway/SessionWire.h"

#include <cstddef>
#include <string>

namespace SessionSoap {

// The platform code of a non-success outcome: the leading decimal number of infoContent (after
// blanks and a sign, as atoi reads it). False when there is no text, no digits, or the number
// is 0 or does not fit an int: such an answer names no usable code.
bool ReadPlatformCode(const std::string* infoContent, int* code);

// Copies the output bytes of a successful run answer: at most `capacity` bytes, never more than
// byteArrayLength nor the decoded content holds. Returns the count copied (0 without output).
int CopyRunOutput(const ns6__OutputParameterDefine* answer, void* out, int capacity);

enum class SessionOperation { Login, Logout, Heartbeat, LoginState, PrepareRun, Run, FinishRun };

// Reads one HTTP answer held in memory as the operation's stub reads it off the socket: HTTP
// head, envelope, the response element (or a Fault). The result is the stub's; the read objects
// stay in the context until ReleaseContextData. For tests and the fuzz target.
int ReadSessionAnswer(struct soap* soap, SessionOperation operation, const char* data, std::size_t size);

}  // namespace SessionSoap
