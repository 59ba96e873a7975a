#include "profile_gateway/UserWebService.h"

#include "common/AppConfig.h"
#include "common/LogFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void CopyText(char* target, std::size_t size, const std::string& text) {
  std::snprintf(target, size, "%s", text.c_str());
}

}  // namespace

CUserWebService::CUserWebService(const std::string& iniPath, ServiceAddressList& addresses)
    : m_Addresses(addresses) {
  m_szEndpoint[0] = '\0';
  m_Header.ns1__MySoapHeader_ = &m_MySoapHeader;

  if (soap) {
    soap->recv_timeout = USER_SERVICE_TIMEOUT_SECONDS;
    soap->send_timeout = USER_SERVICE_TIMEOUT_SECONDS;
    soap->connect_timeout = USER_SERVICE_TIMEOUT_SECONDS;
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));

  m_strUserID = ReadIniString(iniPath, SECTION_PROFILE_GATEWAY, KEY_HEADER_USER_ID);
  m_strPassWord = UnprotectProxyPassword(ReadIniString(iniPath, SECTION_PROFILE_GATEWAY, KEY_HEADER_PASSWORD));
  m_strFallbackEndpoint = ReadIniString(iniPath, SECTION_PROFILE_GATEWAY, KEY_FALLBACK_URL);
  if (m_strFallbackEndpoint.empty()) m_strFallbackEndpoint = DEFAULT_USER_SERVICE_FALLBACK;
  // The strings are not touched again, so the block may point into them.
  m_MySoapHeader.UserID = m_strUserID.data();
  m_MySoapHeader.PassWord = m_strPassWord.data();
  if (soap) soap->header = &m_Header;

  // The first pick: nothing is in use yet, so nothing is dropped.
  m_Addresses.index = -1;
  PickAddress();

  m_Proxy.Apply(soap, iniPath);
}

CUserWebService::~CUserWebService() {
  if (soap) {
    soap->header = nullptr;
    soap->proxy_passwd = nullptr;
  }
}

void CUserWebService::PickAddress() {
  const std::string* picked = PickServiceAddress(m_Addresses);
  if (!picked) {
    g_LogFile.Log("[PGW]找不到有效服务地址！");
    endpoint = m_strFallbackEndpoint.c_str();
    return;
  }
  CopyText(m_szEndpoint, sizeof m_szEndpoint, *picked);
  endpoint = m_szEndpoint;
}

void CUserWebService::ReleaseAnswer() {
  if (!soap) return;
  soap_destroy(soap);
  soap_end(soap);
  soap->header = &m_Header;
}

template <typename Request, typename Response>
int CUserWebService::Call(const char* operation,
                          int (*stub)(struct soap*, const char*, Request*, Response*),
                          Request* request, Response* response) {
  for (;;) {
    int r = SOAP_EOM;
    if (soap) {
      soap_set_imode(soap, SOAP_C_UTFSTRING);
      soap_set_omode(soap, SOAP_C_UTFSTRING);
      // Reading an answer replaced the header record with the answer's own.
      soap->header = &m_Header;
      r = stub(soap, endpoint, request, response);
    }
    std::string name = m_Addresses.CurrentName();
    if (r == SOAP_OK) {
      g_LogFile.Log("[PGW]address：%s，%s success！", name.c_str(), operation);
      return SOAP_OK;
    }
    g_LogFile.Log("[PGW]address：%s，%s failure！", name.c_str(), operation);
    if (m_Addresses.Count() == 0) return r;
    PickAddress();
  }
}

#define USER_WEB_SERVICE_CALL(Op)                                                            \
  int CUserWebService::Op(UserSoap::_ns1__##Op* request,                                     \
                          UserSoap::_ns1__##Op##Response* response) {                        \
    int (*stub)(struct soap*, const char*, UserSoap::_ns1__##Op*,                            \
                UserSoap::_ns1__##Op##Response*) = UserSoap::soap_call___ns2__##Op;          \
    return Call(#Op, stub, request, response);                                               \
  }

USER_WEB_SERVICE_CALL(QueryUerInfo)
USER_WEB_SERVICE_CALL(UpdateUserInfo)
USER_WEB_SERVICE_CALL(QueryServiceInfoArray)
USER_WEB_SERVICE_CALL(GetNewestUpdateTime)
USER_WEB_SERVICE_CALL(GetClientVersionInfo)
USER_WEB_SERVICE_CALL(GetAllAppVersionInfo)
USER_WEB_SERVICE_CALL(GetAppVersionInfo)

#undef USER_WEB_SERVICE_CALL
