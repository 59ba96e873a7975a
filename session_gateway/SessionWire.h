// The session service's wire layer: the generated classes (namespace SessionSoap), the
// namespace table, the context set-up, and the call stubs in the shape the callers use.
//
// Memory: what a response creates belongs to the context; ReleaseContextData drops it, and the
// callers release after every call once they have copied what they need.
#pragma once

#include "envH.h"  // the shared Header and Fault, before the service's own header

#include "SessionSoapH.h"

#include <cstddef>

namespace SessionSoap {

// The context's namespace table, in the order the service's messages need.
extern struct Namespace SessionSoap_namespaces[];

// Every call of the session service ends within this time, whatever the server does.
inline constexpr int SESSION_CALL_TIMEOUT_SECONDS = 60;
// Bounds of one answer: the largest is a compute answer with 61,440 output bytes (81,920 in
// base64); no text of an answer comes near the text bound.
inline constexpr std::size_t SESSION_ANSWER_MAX_BYTES = 256 * 1024;
inline constexpr long SESSION_ANSWER_MAX_TEXT_BYTES = 64 * 1024;

// A context for the session service: runtime defaults, the table above, the limits above (one
// time-out for connect, send, receive and the whole call; MSG_NOSIGNAL sends). Null when it
// cannot be made.
struct soap* NewSessionContext();
void FreeSessionContext(struct soap* soap);
// Class instances and deserialised data of the last call (soap_destroy, soap_end).
void ReleaseContextData(struct soap* soap);
// Whether the last answer read on this context carried a SOAP-ENV:Header; the next request
// then carries an empty one.
bool LastAnswerHadHeader(struct soap* soap);

// One stub per operation: (context, endpoint (null = built-in), request, response (null = only
// send)). 0 when the response was received and read, else the runtime's error code.
int soap_call___ns1__login(struct soap* soap, const char* endpoint, ns1__login* request,
                           ns1__loginResponse* response);
int soap_call___ns1__logout(struct soap* soap, const char* endpoint, ns1__logout* request,
                            ns1__logoutResponse* response);
int soap_call___ns1__heartbeatTransmit(struct soap* soap, const char* endpoint, ns1__heartbeatTransmit* request,
                                       ns1__heartbeatTransmitResponse* response);
int soap_call___ns1__GetLoginState(struct soap* soap, const char* endpoint, ns1__GetLoginState* request,
                                   ns1__GetLoginStateResponse* response);
int soap_call___ns1__prepareRun(struct soap* soap, const char* endpoint, ns1__prepareRun* request,
                                ns1__prepareRunResponse* response);
int soap_call___ns1__run(struct soap* soap, const char* endpoint, ns1__run* request, ns1__runResponse* response);
int soap_call___ns1__finishRun(struct soap* soap, const char* endpoint, ns1__finishRun* request,
                               ns1__finishRunResponse* response);

}  // namespace SessionSoap
