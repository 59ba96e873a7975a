#pragma once
// The one client of the user web service: authenticates every request with the service's
// header block, runs the runtime in UTF-8 string mode, and moves to another configured address
// when a call fails, with one log line per attempt (the address named, never its URL).

#include "common/SoapProxy.h"
#include "profile_gateway/ServiceSoap.h"

#include "common/ServiceSection.h"

#include <cstddef>
#include <string>

// The client's deployment settings in AppConfig.ini: the header's account and digest (the digest
// may be stored in the per-user protected form, like the proxy password) and the fall-back
// endpoint used when no [UserService] address is left.
inline constexpr char SECTION_PROFILE_GATEWAY[] = "ProfileGateway";
inline constexpr char KEY_HEADER_USER_ID[] = "UserID";
inline constexpr char KEY_HEADER_PASSWORD[] = "PassWord";
inline constexpr char KEY_FALLBACK_URL[] = "FallbackURL";
inline constexpr char DEFAULT_USER_SERVICE_FALLBACK[] = "http://127.0.0.1/VelkHome2/Service.asmx";

// Every call (connect, send and answer together) gives up after this long.
inline constexpr int USER_SERVICE_TIMEOUT_SECONDS = 60;

class CUserWebService : public UserSoap::ServiceSoap {
 public:
  // Reads the settings and [PROXY] from iniPath and makes the first pick from `addresses` (read
  // by the caller, once per process); the list only shrinks from here on.
  CUserWebService(const std::string& iniPath, ServiceAddressList& addresses);
  ~CUserWebService() override;

  int QueryUerInfo(UserSoap::_ns1__QueryUerInfo* request,
                   UserSoap::_ns1__QueryUerInfoResponse* response) override;
  int UpdateUserInfo(UserSoap::_ns1__UpdateUserInfo* request,
                     UserSoap::_ns1__UpdateUserInfoResponse* response) override;
  int QueryServiceInfoArray(UserSoap::_ns1__QueryServiceInfoArray* request,
                            UserSoap::_ns1__QueryServiceInfoArrayResponse* response) override;
  int GetNewestUpdateTime(UserSoap::_ns1__GetNewestUpdateTime* request,
                          UserSoap::_ns1__GetNewestUpdateTimeResponse* response) override;
  int GetClientVersionInfo(UserSoap::_ns1__GetClientVersionInfo* request,
                           UserSoap::_ns1__GetClientVersionInfoResponse* response) override;
  int GetAllAppVersionInfo(UserSoap::_ns1__GetAllAppVersionInfo* request,
                           UserSoap::_ns1__GetAllAppVersionInfoResponse* response) override;
  int GetAppVersionInfo(UserSoap::_ns1__GetAppVersionInfo* request,
                        UserSoap::_ns1__GetAppVersionInfoResponse* response) override;

  // Releases what the context read; the caller has copied what it needs.
  void ReleaseAnswer();

  std::string m_strPassWord;
  std::string m_strUserID;
  SOAP_ENV__Header m_Header;
  ns1__MySoapHeader m_MySoapHeader;
  char m_szEndpoint[260];
  CSoapProxy m_Proxy;

 private:
  // Drops the address in use and points `endpoint` at another one, or at the fall-back.
  void PickAddress();
  template <typename Request, typename Response>
  // One engine call with fail-over; `answerBytes` bounds each attempt's whole answer.
  int Call(const char* operation, int (*stub)(struct soap*, const char*, Request*, Response*),
           Request* request, Response* response, std::size_t answerBytes);

  ServiceAddressList& m_Addresses;
  std::string m_strFallbackEndpoint;
};
