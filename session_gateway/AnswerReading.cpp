/*
 * Parses session service answers held in memory with the same generated gSOAP receive stubs that
 * read a socket, and pulls plain values out of the results. ReadSessionAnswer makes a response
 * object in the context, lets the stub for the operation fill it, and passes a good run answer on
 * to CopyRunOutput. The two smaller readers need no context and check their pointers before use.
 */
#include "session_gateway/AnswerReading.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace SessionSoap {

bool ReadPlatformCode(const std::string* infoContent, int* code) {
    if (!infoContent) return false;
    const char* text = infoContent->c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // Text after the digits is accepted: "12abc" gives 12. Where long has 64 bits, 3000000000
    // converts without ERANGE and only the INT_MAX test stops it.
    if (end == text || errno == ERANGE || value == 0 || value < INT_MIN || value > INT_MAX) return false;
    *code = static_cast<int>(value);
    return true;
}

int CopyRunOutput(const ns6__OutputParameterDefine* answer, void* out, int capacity) {
    if (!answer || !answer->outputByteArray || !answer->outputByteArray->rtByteArrayContent || !out ||
        capacity <= 0)
        return 0;
    const ns6__ArrayDefine* array = answer->outputByteArray;
    const xsd__base64Binary* content = array->rtByteArrayContent;
    if (!content->__ptr || content->__size <= 0 || array->byteArrayLength <= 0) return 0;
    // Three limits in turn: a stated length of 100, 80 decoded bytes and a capacity of 64 give
    // 100, 80, then 64.
    long long n = array->byteArrayLength;
    if (n > content->__size) n = content->__size;
    if (n > capacity) n = capacity;
    std::memcpy(out, content->__ptr, static_cast<std::size_t>(n));
    return static_cast<int>(n);
}

int ReadSessionAnswer(struct soap* soap, SessionOperation operation, const char* data, std::size_t size) {
    if (!soap) return SOAP_EOM;
    std::istringstream in(std::string(data, size));
    soap->is = &in;
    int result = SOAP_OK;
    switch (operation) {
        case SessionOperation::Login: {
            auto* r = soap_new_ns1__loginResponse(soap);
            result = r ? soap_recv___ns1__login(soap, *r) : SOAP_EOM;
            break;
        }
        case SessionOperation::Logout: {
            auto* r = soap_new_ns1__logoutResponse(soap);
            result = r ? soap_recv___ns1__logout(soap, *r) : SOAP_EOM;
            break;
        }
        case SessionOperation::Heartbeat: {
            auto* r = soap_new_ns1__heartbeatTransmitResponse(soap);
            result = r ? soap_recv___ns1__heartbeatTransmit(soap, *r) : SOAP_EOM;
            break;
        }
        case SessionOperation::LoginState: {
            auto* r = soap_new_ns1__GetLoginStateResponse(soap);
            result = r ? soap_recv___ns1__GetLoginState(soap, *r) : SOAP_EOM;
            break;
        }
        case SessionOperation::PrepareRun: {
            auto* r = soap_new_ns1__prepareRunResponse(soap);
            result = r ? soap_recv___ns1__prepareRun(soap, *r) : SOAP_EOM;
            break;
        }
        case SessionOperation::Run: {
            auto* r = soap_new_ns1__runResponse(soap);
            result = r ? soap_recv___ns1__run(soap, *r) : SOAP_EOM;
            if (result == SOAP_OK && r->return_) {
                // Nothing reads these bytes; the copy is made so that its length handling runs on
                // parsed input too.
                static char sink[61440];
                CopyRunOutput(r->return_, sink, sizeof sink);
            }
            break;
        }
        case SessionOperation::FinishRun: {
            auto* r = soap_new_ns1__finishRunResponse(soap);
            result = r ? soap_recv___ns1__finishRun(soap, *r) : SOAP_EOM;
            break;
        }
    }
    // The stream is a local, so the context must not keep its address after the return.
    soap->is = nullptr;
    return result;
}

}  // namespace SessionSoap
