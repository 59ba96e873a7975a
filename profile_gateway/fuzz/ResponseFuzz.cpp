// Fuzz target: one answer of the user web service, as the client reads it after a request. The
// first byte picks the operation; the rest is the whole HTTP answer (status line, headers and
// envelope).
#include "profile_gateway/ResponseReader.h"
#include "profile_gateway/ServiceSoap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

std::size_t ReadInput(struct soap* soap, char* buffer, std::size_t length) {
  Input* in = static_cast<Input*>(soap->user);
  std::size_t n = in->size - in->pos < length ? in->size - in->pos : length;
  std::memcpy(buffer, in->data + in->pos, n);
  in->pos += n;
  return n;
}

template <typename Response>
void ReadOne(struct soap* soap) {
  Response response;
  UserSoap::ReadResponse(soap, &response);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
  if (!soap) return 0;
  soap_set_namespaces(soap, UserSoap::g_UserServiceNamespaces);
  Input input{data + 1, size - 1, 0};
  soap->user = &input;
  soap->frecv = ReadInput;
  // As after a client's request: the answer starts with an HTTP status line.
  soap->status = SOAP_POST;

  ns1__MySoapHeader block;
  SOAP_ENV__Header header;
  header.ns1__MySoapHeader_ = &block;
  soap->header = &header;

  switch (data[0] % 7) {
    case 0: ReadOne<UserSoap::_ns1__QueryUerInfoResponse>(soap); break;
    case 1: ReadOne<UserSoap::_ns1__UpdateUserInfoResponse>(soap); break;
    case 2: ReadOne<UserSoap::_ns1__QueryServiceInfoArrayResponse>(soap); break;
    case 3: ReadOne<UserSoap::_ns1__GetNewestUpdateTimeResponse>(soap); break;
    case 4: ReadOne<UserSoap::_ns1__GetClientVersionInfoResponse>(soap); break;
    case 5: ReadOne<UserSoap::_ns1__GetAllAppVersionInfoResponse>(soap); break;
    default: ReadOne<UserSoap::_ns1__GetAppVersionInfoResponse>(soap); break;
  }

  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return 0;
}
