#include "profile_gateway/ServiceSoap.h"

#include "profile_gateway/ResponseReader.h"

// The runtime refers to a global table by this name when a context is made; every context of
// this module gets its own table instead, so this one stays empty. Another gateway in the
// process defines the same empty table; whichever is bound is fine.
SOAP_NMAC struct Namespace namespaces[] = {{nullptr, nullptr, nullptr, nullptr}};

namespace UserSoap {

struct Namespace g_UserServiceNamespaces[] = {
    {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", nullptr, nullptr},
    {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", nullptr, nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance",
     nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns2", "http://127.0.0.1/HallWebService/ServiceSoap", nullptr, nullptr},
    {"ns1", "http://127.0.0.1/HallWebService/", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

namespace {

// One stub of the binding's shape over the generated send half (which fixes the action) and
// our reading of the answer (the generated one takes a body without any element for success).
template <typename Request, typename Response, typename Send>
int CallStub(struct soap* soap, const char* endpoint, Request* request, Response* response,
             Send send) {
  if (!soap) return SOAP_EOM;
  if (send(soap, endpoint, nullptr, request)) return soap->error;
  if (!response) return soap_closesock(soap);
  return ReadResponse(soap, response);
}

}  // namespace

#define USER_SOAP_STUB(Op)                                                                   \
  int soap_call___ns2__##Op(struct soap* soap, const char* endpoint, _ns1__##Op* request,    \
                            _ns1__##Op##Response* response) {                                \
    return CallStub(soap, endpoint, request, response, soap_send___ns2__##Op);              \
  }                                                                                          \
  int ServiceSoap::Op(_ns1__##Op* request, _ns1__##Op##Response* response) {                 \
    if (!soap) return SOAP_EOM;                                                              \
    return soap_call___ns2__##Op(soap, endpoint, request, response);                         \
  }

USER_SOAP_STUB(QueryUerInfo)
USER_SOAP_STUB(UpdateUserInfo)
USER_SOAP_STUB(QueryServiceInfoArray)
USER_SOAP_STUB(GetNewestUpdateTime)
USER_SOAP_STUB(GetClientVersionInfo)
USER_SOAP_STUB(GetAllAppVersionInfo)
USER_SOAP_STUB(GetAppVersionInfo)

#undef USER_SOAP_STUB

ServiceSoap::ServiceSoap() : soap(soap_new()), endpoint(kDefaultEndpoint) {
  if (soap && (!soap->namespaces || !soap->namespaces[0].id)) {
    soap_set_namespaces(soap, g_UserServiceNamespaces);
  }
}

ServiceSoap::~ServiceSoap() {
  if (soap) {
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);  // also ends the context's use (soap_done)
  }
}

}  // namespace UserSoap
