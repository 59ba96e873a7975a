#include "profile_gateway/ResponseReader.h"

namespace UserSoap {

namespace {

template <typename Response>
int Read(struct soap* soap, Response* response, const char* tag) {
  response->soap_default(soap);
  if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) ||
      soap_body_begin_in(soap)) {
    return soap_closesock(soap);
  }
  response->soap_get(soap, tag, nullptr);
  if (soap->error) {
    // Another element or none: a Fault, or else the first error. An empty body reads as no
    // Fault at all, which must not pass for success.
    int first = soap->error;
    if (soap_recv_fault(soap, 0) == SOAP_OK) {
      soap_closesock(soap);
      soap->error = first;
    }
    return soap->error;
  }
  if (soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap)) {
    return soap_closesock(soap);
  }
  return soap_closesock(soap);
}

}  // namespace

#define USER_SOAP_READER(Op)                                                   \
  int ReadResponse(struct soap* soap, _ns1__##Op##Response* response) {        \
    return Read(soap, response, "ns1:" #Op "Response");                        \
  }

USER_SOAP_READER(QueryUerInfo)
USER_SOAP_READER(UpdateUserInfo)
USER_SOAP_READER(QueryServiceInfoArray)
USER_SOAP_READER(GetNewestUpdateTime)
USER_SOAP_READER(GetClientVersionInfo)
USER_SOAP_READER(GetAllAppVersionInfo)
USER_SOAP_READER(GetAppVersionInfo)

#undef USER_SOAP_READER

}  // namespace UserSoap
