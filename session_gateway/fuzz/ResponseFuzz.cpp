// Fuzzes the reading of the session service's answers: the first byte picks the operation, the
// rest is the HTTP answer as it would come off the socket.
#include "session_gateway/AnswerReading.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static struct soap* soap = SessionSoap::NewSessionContext();
    if (!soap) return 0;
    auto operation = static_cast<SessionSoap::SessionOperation>(data[0] % 7);
    soap_set_imode(soap, SOAP_C_UTFSTRING);
    SessionSoap::ReadSessionAnswer(soap, operation, reinterpret_cast<const char*>(data + 1), size - 1);
    SessionSoap::ReleaseContextData(soap);
    return 0;
}
