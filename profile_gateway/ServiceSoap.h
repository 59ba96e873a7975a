// The proxy of the user web service's "ServiceSoap" binding and the call stubs below it.
//
// The generated stubs take the action as an extra argument; the ones here have the binding's
// shape (context, endpoint, request, response) with the action fixed per operation, and a null
// response only sends.
#pragma once

// The shared envelope first: it declares the Header and Fault every gateway reads alike.
#include "envH.h"
#include "UserSoapH.h"

namespace UserSoap {

// Namespace URI of the user web service; the binding's is this plus "ServiceSoap", and each
// operation's action is this plus its name.
inline constexpr const char* kServiceNamespace = "http://127.0.0.1/HallWebService/";

// Development address the proxy starts with; the client always replaces it.
inline constexpr const char* kDefaultEndpoint = "http://127.0.0.1:2769/HallWebService/Service.asmx";

// The context's namespace table, in the order the service's messages declare it. Only the SOAP
// 1.2 envelope is accepted, so a SOAP 1.1 answer fails as a version mismatch.
extern struct Namespace g_UserServiceNamespaces[];

class ServiceSoap {
 public:
  struct soap* soap;
  const char* endpoint;

  ServiceSoap();
  virtual ~ServiceSoap();
  ServiceSoap(const ServiceSoap&) = delete;
  ServiceSoap& operator=(const ServiceSoap&) = delete;

  virtual int QueryUerInfo(_ns1__QueryUerInfo* request, _ns1__QueryUerInfoResponse* response);
  virtual int UpdateUserInfo(_ns1__UpdateUserInfo* request, _ns1__UpdateUserInfoResponse* response);
  virtual int QueryServiceInfoArray(_ns1__QueryServiceInfoArray* request,
                                    _ns1__QueryServiceInfoArrayResponse* response);
  virtual int GetNewestUpdateTime(_ns1__GetNewestUpdateTime* request,
                                  _ns1__GetNewestUpdateTimeResponse* response);
  virtual int GetClientVersionInfo(_ns1__GetClientVersionInfo* request,
                                   _ns1__GetClientVersionInfoResponse* response);
  virtual int GetAllAppVersionInfo(_ns1__GetAllAppVersionInfo* request,
                                   _ns1__GetAllAppVersionInfoResponse* response);
  virtual int GetAppVersionInfo(_ns1__GetAppVersionInfo* request,
                                _ns1__GetAppVersionInfoResponse* response);
};

// Call stubs: 0 when the answer was received and read, else the runtime's error code (also left
// in soap->error). They send whatever header record the context refers to.
int soap_call___ns2__QueryUerInfo(struct soap* soap, const char* endpoint,
                                  _ns1__QueryUerInfo* request, _ns1__QueryUerInfoResponse* response);
int soap_call___ns2__UpdateUserInfo(struct soap* soap, const char* endpoint,
                                    _ns1__UpdateUserInfo* request,
                                    _ns1__UpdateUserInfoResponse* response);
int soap_call___ns2__QueryServiceInfoArray(struct soap* soap, const char* endpoint,
                                           _ns1__QueryServiceInfoArray* request,
                                           _ns1__QueryServiceInfoArrayResponse* response);
int soap_call___ns2__GetNewestUpdateTime(struct soap* soap, const char* endpoint,
                                         _ns1__GetNewestUpdateTime* request,
                                         _ns1__GetNewestUpdateTimeResponse* response);
int soap_call___ns2__GetClientVersionInfo(struct soap* soap, const char* endpoint,
                                          _ns1__GetClientVersionInfo* request,
                                          _ns1__GetClientVersionInfoResponse* response);
int soap_call___ns2__GetAllAppVersionInfo(struct soap* soap, const char* endpoint,
                                          _ns1__GetAllAppVersionInfo* request,
                                          _ns1__GetAllAppVersionInfoResponse* response);
int soap_call___ns2__GetAppVersionInfo(struct soap* soap, const char* endpoint,
                                       _ns1__GetAppVersionInfo* request,
                                       _ns1__GetAppVersionInfoResponse* response);

}  // namespace UserSoap
