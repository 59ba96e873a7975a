#pragma once
// Limits on every call of a gateway's SOAP context, whatever the server does:
// - each wait is bounded by its own time-out (receive, send) and by the whole call's one (the
//   runtime's transfer time-out, counted from the connect), and once a wait has timed out no
//   later read or write of that call waits again;
// - sends with MSG_NOSIGNAL, so a dropped connection never raises SIGPIPE in the process;
// - a bound on the whole answer and on every text in it (SOAP_LENGTH past either).
// Compiled into each gateway against its own view of the SOAP context.

#include <cstddef>
#include <stdsoap2.h>

// Installs the limits on the context (once; a second call only changes the values) with the same
// time-out in seconds for every wait. False when the context is null or out of memory.
bool SetSoapCallLimits(struct soap* soap, int timeoutSeconds);

// The answer bounds of the next calls: the whole message in bytes, and every text in it.
void SetSoapAnswerLimits(struct soap* soap, std::size_t maxAnswerBytes, long maxTextBytes);
