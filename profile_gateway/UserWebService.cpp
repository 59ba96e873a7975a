/*
 * Runs each operation of the user web service through one loop that logs every attempt and moves
 * to another address until a call succeeds or the fall-back has failed too. The constructor
 * prepares the shared context first: limits, header block, first address, then proxy. The
 * overrides at the bottom hand their stub to Call, which reads `endpoint` afresh on each attempt
 * because PickAddress changes it in between. An answer lives in the context's memory until
 * ReleaseAnswer, so callers copy what they need before calling that.
 */
#include "profile_gateway/UserWebService.h"

#include "common/AppConfig.h"
#include "common/LogFile.h"
#include "common/SoapCallLimits.h"
#include "profile_gateway/AnswerBounds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Cuts text that is too long and still terminates it: a 260-byte target keeps at most 259
// characters.
void CopyText(char* target, std::size_t size, const std::string& text) {
  std::snprintf(target, size, "%s", text.c_str());
}

}  // namespace

CUserWebService::CUserWebService(const std::string& iniPath, ServiceAddressList& addresses)
    : m_Addresses(addresses) {
  m_szEndpoint[0] = '\0';
  m_Header.ns1__MySoapHeader_ = &m_MySoapHeader;

  // Without its limits the context could hang on a server or take any amount of memory.
  if (soap && !SetSoapCallLimits(soap, USER_SERVICE_TIMEOUT_SECONDS)) {
    // With `soap` null, Call leaves its result at SOAP_EOM, so operations fail instead of running
    // without limits.
    soap_free(soap);
    soap = nullptr;
  }
  // The runtime's own default (100,000) refused a platform's list of that size.
  if (soap) soap->maxoccurs = USER_LIST_MAX_ENTRIES;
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
  // Must follow the reading of the fall-back setting: with an empty list, `endpoint` points
  // straight into that string.
  PickAddress();

  m_Proxy.Apply(soap, iniPath);
}

CUserWebService::~CUserWebService() {
  if (soap) {
    // The base destructor runs after this class's members are gone, so the context must not still
    // point at m_Header.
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
  // Objects are destroyed before soap_end frees the memory they use. The header is set again
  // because an answer's own header was part of what is released.
  soap_destroy(soap);
  soap_end(soap);
  soap->header = &m_Header;
}

template <typename Request, typename Response>
int CUserWebService::Call(const char* operation,
                          int (*stub)(struct soap*, const char*, Request*, Response*),
                          Request* request, Response* response, std::size_t answerBytes) {
  for (;;) {
    int r = SOAP_EOM;
    if (soap) {
      soap_set_imode(soap, SOAP_C_UTFSTRING);
      soap_set_omode(soap, SOAP_C_UTFSTRING);
      // Reading an answer replaced the header record with the answer's own.
      soap->header = &m_Header;
      SetSoapAnswerLimits(soap, answerBytes, USER_ANSWER_MAX_TEXT_BYTES);
      r = stub(soap, endpoint, request, response);
    }
    std::string name = m_Addresses.CurrentName();
    if (r == SOAP_OK) {
      g_LogFile.Log("[PGW]address：%s，%s success！", name.c_str(), operation);
      return SOAP_OK;
    }
    g_LogFile.Log("[PGW]address：%s，%s failure！", name.c_str(), operation);
    // A count of zero means the fall-back itself just failed. With three dead addresses that makes
    // four attempts, and later calls start at the fall-back with one attempt each.
    if (m_Addresses.Count() == 0) return r;
    PickAddress();
  }
}

// The typed pointer fixes the stub's signature, and Call deduces Request and Response from it; #Op
// becomes the name in the log lines.
#define USER_WEB_SERVICE_CALL(Op, answerBytes)                                               \
  int CUserWebService::Op(UserSoap::_ns1__##Op* request,                                     \
                          UserSoap::_ns1__##Op##Response* response) {                        \
    int (*stub)(struct soap*, const char*, UserSoap::_ns1__##Op*,                            \
                UserSoap::_ns1__##Op##Response*) = UserSoap::soap_call___ns2__##Op;          \
    return Call(#Op, stub, request, response, answerBytes);                                  \
  }

USER_WEB_SERVICE_CALL(QueryUerInfo, USER_ANSWER_MAX_BYTES)
USER_WEB_SERVICE_CALL(UpdateUserInfo, USER_ANSWER_MAX_BYTES)
USER_WEB_SERVICE_CALL(QueryServiceInfoArray, USER_LIST_ANSWER_MAX_BYTES)
USER_WEB_SERVICE_CALL(GetNewestUpdateTime, USER_ANSWER_MAX_BYTES)
USER_WEB_SERVICE_CALL(GetClientVersionInfo, USER_ANSWER_MAX_BYTES)
USER_WEB_SERVICE_CALL(GetAllAppVersionInfo, USER_LIST_ANSWER_MAX_BYTES)
USER_WEB_SERVICE_CALL(GetAppVersionInfo, USER_ANSWER_MAX_BYTES)

#undef USER_WEB_SERVICE_CALL
