#pragma once
// Reading one answer of the user web service from the context's input: the HTTP header, the
// envelope and its Header, and the body's child as the expected response element, or else as a
// SOAP Fault. Used by the call stubs after sending, and on its own by the fuzz target.

#include "envH.h"
#include "UserSoapH.h"

namespace UserSoap {

// 0 when the response element was read, else the runtime's error code (a Fault's code when the
// body held one; a tag error when the body held neither, an empty body included). The
// connection is closed in every case.
int ReadResponse(struct soap* soap, _ns1__QueryUerInfoResponse* response);
int ReadResponse(struct soap* soap, _ns1__UpdateUserInfoResponse* response);
int ReadResponse(struct soap* soap, _ns1__QueryServiceInfoArrayResponse* response);
int ReadResponse(struct soap* soap, _ns1__GetNewestUpdateTimeResponse* response);
int ReadResponse(struct soap* soap, _ns1__GetClientVersionInfoResponse* response);
int ReadResponse(struct soap* soap, _ns1__GetAllAppVersionInfoResponse* response);
int ReadResponse(struct soap* soap, _ns1__GetAppVersionInfoResponse* response);

}  // namespace UserSoap
