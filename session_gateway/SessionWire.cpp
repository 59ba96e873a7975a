/*
 * Makes and frees gSOAP contexts for the session service and runs its calls, each as one send and
 * one receive. A stub hands its two halves to Call, which sets the request header, sends, reads
 * the answer and notes whether that answer had a header. The note sits in a ContextState on
 * soap->user, outside the memory the runtime frees, so it reaches the next call although the
 * answer's data is dropped in between. A context from NewSessionContext must end in
 * FreeSessionContext, which also deletes that state.
 */
#include "session_gateway/SessionWire.h"

#include "common/SoapCallLimits.h"

#include <new>

// The runtime needs a global table at load time; every context gets its own with
// soap_set_namespaces, so this one stays empty.
SOAP_NMAC struct Namespace namespaces[] = {{nullptr, nullptr, nullptr, nullptr}};

namespace SessionSoap {

// Each row gives a prefix, the URI written on output and an optional pattern also accepted on
// input. The prefixes match those in the generated names, so ns5__ types go out as ns5: elements.
// The row of nulls ends the table.
struct Namespace SessionSoap_namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns5", "http://schema.platform.example/schema/AuthenticAndAuthorirySchema", nullptr, nullptr},
    {"ns3", "http://schema.platform.example/schema/ServerLevelInvokeInfoSchema", nullptr, nullptr},
    {"ns6", "http://schema.platform.example/", nullptr, nullptr},
    {"ns1", "http://service.platform.example/", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

namespace {

// Per-context state of the stubs, hung on soap->user.
struct ContextState {
    bool lastAnswerHadHeader = false;
};

// The cast is unchecked, so soap->user must hold a ContextState or null on every context passed in
// here.
ContextState* StateOf(struct soap* soap) { return soap ? static_cast<ContextState*>(soap->user) : nullptr; }

// soap_end drops the header record with the rest of the call's data; put an empty one back when
// the last answer had one, so the request echoes it.
void PrepareHeader(struct soap* soap) {
    ContextState* state = StateOf(soap);
    if (!state) return;
    // The old pointer may refer to memory soap_end has already freed, so it is cleared before
    // deciding on a new header.
    soap->header = nullptr;
    if (state->lastAnswerHadHeader) {
        soap->header = ::soap_new_SOAP_ENV__Header(soap);
        if (soap->header) ::soap_default_SOAP_ENV__Header(soap, soap->header);
    }
}

// Reads soap->header, so it has to run before ReleaseContextData clears that pointer.
void RecordHeader(struct soap* soap) {
    if (ContextState* state = StateOf(soap)) state->lastAnswerHadHeader = soap->header != nullptr;
}

// Sends and, with a response object, receives; the shape shared by every stub.
template <class Request, class Response, class Send, class Recv>
int Call(struct soap* soap, const char* endpoint, Request* request, Response* response, Send send, Recv recv) {
    if (!soap) return SOAP_EOM;
    PrepareHeader(soap);
    if (send(soap, endpoint, "", request)) {
        return soap->error;
    }
    // Without a response object nobody reads the answer, so the socket is closed here, and the
    // header note keeps its value from the last answer read.
    if (!response) {
        soap_closesock(soap);
        return SOAP_OK;
    }
    // The error is saved first, and the header is noted even when reading failed, since a header
    // may have arrived before the failure. A failed send returns earlier and leaves the note as it
    // was.
    int result = recv(soap, *response) ? soap->error : SOAP_OK;
    RecordHeader(soap);
    return result;
}

}  // namespace

struct soap* NewSessionContext() {
    struct soap* soap = soap_new();
    if (!soap) return nullptr;
    // The nothrow form gives null on lack of memory, so the failure becomes a null context like
    // the others and no exception leaves the function.
    soap->user = new (std::nothrow) ContextState;
    if (!soap->user) {
        soap_free(soap);
        return nullptr;
    }
    soap_set_namespaces(soap, SessionSoap_namespaces);
    if (!SetSoapCallLimits(soap, SESSION_CALL_TIMEOUT_SECONDS)) {
        // From here on the context owns its ContextState, so a plain soap_free would leak it.
        FreeSessionContext(soap);
        return nullptr;
    }
    SetSoapAnswerLimits(soap, SESSION_ANSWER_MAX_BYTES, SESSION_ANSWER_MAX_TEXT_BYTES);
    return soap;
}

void FreeSessionContext(struct soap* soap) {
    if (!soap) return;
    // Class instances go before the plain data, since their destructors may still look at it.
    soap_destroy(soap);
    soap_end(soap);
    delete StateOf(soap);
    soap->user = nullptr;
    soap_free(soap);  // soap_done and the context itself
}

void ReleaseContextData(struct soap* soap) {
    if (!soap) return;
    soap_destroy(soap);
    soap_end(soap);
    // soap_end has freed the header record, so the pointer would dangle. The note in ContextState
    // stays and decides the next request's header.
    soap->header = nullptr;
}

bool LastAnswerHadHeader(struct soap* soap) {
    ContextState* state = StateOf(soap);
    return state && state->lastAnswerHadHeader;
}

int soap_call___ns1__login(struct soap* soap, const char* endpoint, ns1__login* request,
                           ns1__loginResponse* response) {
    return Call(soap, endpoint, request, response, soap_send___ns1__login, soap_recv___ns1__login);
}

int soap_call___ns1__logout(struct soap* soap, const char* endpoint, ns1__logout* request,
                            ns1__logoutResponse* response) {
    return Call(soap, endpoint, request, response, soap_send___ns1__logout, soap_recv___ns1__logout);
}

int soap_call___ns1__heartbeatTransmit(struct soap* soap, const char* endpoint, ns1__heartbeatTransmit* request,
                                       ns1__heartbeatTransmitResponse* response) {
    return Call(soap, endpoint, request, response, soap_send___ns1__heartbeatTransmit,
                soap_recv___ns1__heartbeatTransmit);
}

int soap_call___ns1__GetLoginState(struct soap* soap, const char* endpoint, ns1__GetLoginState* request,
                                   ns1__GetLoginStateResponse* response) {
    return Call(soap, endpoint, request, response, soap_send___ns1__GetLoginState, soap_recv___ns1__GetLoginState);
}

int soap_call___ns1__prepareRun(struct soap* soap, const char* endpoint, ns1__prepareRun* request,
                                ns1__prepareRunResponse* response) {
    return Call(soap, endpoint, request, response, soap_send___ns1__prepareRun, soap_recv___ns1__prepareRun);
}

int soap_call___ns1__run(struct soap* soap, const char* endpoint, ns1__run* request, ns1__runResponse* response) {
    return Call(soap, endpoint, request, response, soap_send___ns1__run, soap_recv___ns1__run);
}

int soap_call___ns1__finishRun(struct soap* soap, const char* endpoint, ns1__finishRun* request,
                               ns1__finishRunResponse* response) {
    return Call(soap, endpoint, request, response, soap_send___ns1__finishRun, soap_recv___ns1__finishRun);
}

}  // namespace SessionSoap
