// Message classes and call stubs of the user web service (SOAP 1.2, document/literal, binding
// "ServiceSoap"). soapcpp2 generates the C++ code from this file at build time, in the C++
// namespace UserSoap; the envelope's Header and Fault come from common/env.h, shared with the
// other gateway of the process.
//
// Optional strings are pointers (null: element absent); required values are plain members and
// always written. Strings hold UTF-8 text; the engine converts to and from the hall's code page.
// Destructors free nothing the members point to, except an owning ns1__UserInfo.

//gsoap ns1 schema namespace: http://127.0.0.1/HallWebService/
//gsoap ns1 schema elementForm: qualified
//gsoap ns1 schema attributeForm: unqualified

//gsoap ns2 service name: ServiceSoap
//gsoap ns2 service type: ServiceSoap
//gsoap ns2 service namespace: http://127.0.0.1/HallWebService/ServiceSoap
//gsoap ns2 service protocol: SOAP1.2
//gsoap ns2 service style: document
//gsoap ns2 service encoding: literal

#import "stlvector.h"

// The texts of the list entries (a list holds hundreds of thousands): plain UTF-8 text, read by
// serializers of our own (ListText.cpp) straight out of the context's buffer.
#include "profile_gateway/ListText.h"
extern typedef char *ListText;

// The user's profile. The runtime only ever creates non-owning objects; the client builds an
// owning one (every string element present, empty unless filled) to send a profile.
class ns1__UserInfo
{
  public:
    time_t LastUpdateDateTime 1;
    std::string *Account 0;
    std::string *Sex 0;
    int Age 1;
    std::string *FaceName 0;
    std::string *Email 0;
    std::string *QQ 0;
    std::string *WorkPlace 0;
    std::string *NickName 0;
    std::string *Quotation 0;
    int Province 1;
    int City 1;
    int District 1;
    std::string *ImageID 0;
    struct soap *soap;
    [ bool m_bOwnsMembers; ]
    ns1__UserInfo();
    ns1__UserInfo(bool bOwnsMembers);
    ns1__UserInfo(const ns1__UserInfo &other);
    ns1__UserInfo &operator=(const ns1__UserInfo &other);
    virtual ~ns1__UserInfo();
};

// One entry of the platform's service list; numbers travel as decimal text. Plain texts, as in
// the versions below: a list of 100,000 entries read into strings cost several allocations each.
class ns1__serviceInfo
{
  public:
    ListText LocalPath 0;
    ListText ServiceID 0;
    ListText BSAddress 0;
    ListText updateUrl 0;
    ListText BSHelp 0;
    ListText SimpleDesc 0;
    ListText CopyRight 0;
    ListText Version 0;
    ListText BBSUrl 0;
    ListText ShopUrl 0;
    ListText ID 0;
    ListText Name 0;
    ListText Level 0;
    ListText ParentID 0;
    ListText OrderNum 0;
    struct soap *soap;
};

class ns1__ArrayOfServiceInfo
{
  public:
    std::vector<ns1__serviceInfo *> serviceInfo 0;
    struct soap *soap;
};

// The hall's newest release.
class ns1__ClientVersion
{
  public:
    std::string *LastUpdateTime 0;
    std::string *Version 0;
    std::string *UpdateInfo 0;
    std::string *UpdateURL 0;
    struct soap *soap;
};

// One application's version bounds.
class ns1__AppVersion
{
  public:
    ListText LowestVersion 0;
    ListText LastestVersion 0;
    ListText VersionInfo 0;
    ListText UpdateURL 0;
    ListText LocalPath 0;
    ListText ServiceID 0;
    struct soap *soap;
};

class ns1__ArrayOfAppVersion
{
  public:
    std::vector<ns1__AppVersion *> AppVersion 0;
    struct soap *soap;
};

class _ns1__QueryUerInfo
{
  public:
    std::string *userAccount 0;
    struct soap *soap;
};

class _ns1__QueryUerInfoResponse
{
  public:
    ns1__UserInfo *QueryUerInfoResult 0;
    struct soap *soap;
};

class _ns1__UpdateUserInfo
{
  public:
    ns1__UserInfo *userInfo 0;
    struct soap *soap;
};

class _ns1__UpdateUserInfoResponse
{
  public:
    bool UpdateUserInfoResult 1;
    struct soap *soap;
};

class _ns1__QueryServiceInfoArray
{
  public:
    struct soap *soap;
};

class _ns1__QueryServiceInfoArrayResponse
{
  public:
    ns1__ArrayOfServiceInfo *QueryServiceInfoArrayResult 0;
    struct soap *soap;
};

class _ns1__GetNewestUpdateTime
{
  public:
    struct soap *soap;
};

class _ns1__GetNewestUpdateTimeResponse
{
  public:
    std::string *GetNewestUpdateTimeResult 0;
    struct soap *soap;
};

class _ns1__GetClientVersionInfo
{
  public:
    struct soap *soap;
};

class _ns1__GetClientVersionInfoResponse
{
  public:
    ns1__ClientVersion *GetClientVersionInfoResult 0;
    struct soap *soap;
};

class _ns1__GetAllAppVersionInfo
{
  public:
    struct soap *soap;
};

class _ns1__GetAllAppVersionInfoResponse
{
  public:
    ns1__ArrayOfAppVersion *GetAllAppVersionInfoResult 0;
    struct soap *soap;
};

class _ns1__GetAppVersionInfo
{
  public:
    int nGlobalID 1;
    struct soap *soap;
};

class _ns1__GetAppVersionInfoResponse
{
  public:
    ns1__AppVersion *GetAppVersionInfoResult 0;
    struct soap *soap;
};

//gsoap ns2 service method-action: QueryUerInfo http://127.0.0.1/HallWebService/QueryUerInfo
int __ns2__QueryUerInfo(_ns1__QueryUerInfo *ns1__QueryUerInfo, _ns1__QueryUerInfoResponse &ns1__QueryUerInfoResponse);

//gsoap ns2 service method-action: UpdateUserInfo http://127.0.0.1/HallWebService/UpdateUserInfo
int __ns2__UpdateUserInfo(_ns1__UpdateUserInfo *ns1__UpdateUserInfo, _ns1__UpdateUserInfoResponse &ns1__UpdateUserInfoResponse);

//gsoap ns2 service method-action: QueryServiceInfoArray http://127.0.0.1/HallWebService/QueryServiceInfoArray
int __ns2__QueryServiceInfoArray(_ns1__QueryServiceInfoArray *ns1__QueryServiceInfoArray, _ns1__QueryServiceInfoArrayResponse &ns1__QueryServiceInfoArrayResponse);

//gsoap ns2 service method-action: GetNewestUpdateTime http://127.0.0.1/HallWebService/GetNewestUpdateTime
int __ns2__GetNewestUpdateTime(_ns1__GetNewestUpdateTime *ns1__GetNewestUpdateTime, _ns1__GetNewestUpdateTimeResponse &ns1__GetNewestUpdateTimeResponse);

//gsoap ns2 service method-action: GetClientVersionInfo http://127.0.0.1/HallWebService/GetClientVersionInfo
int __ns2__GetClientVersionInfo(_ns1__GetClientVersionInfo *ns1__GetClientVersionInfo, _ns1__GetClientVersionInfoResponse &ns1__GetClientVersionInfoResponse);

//gsoap ns2 service method-action: GetAllAppVersionInfo http://127.0.0.1/HallWebService/GetAllAppVersionInfo
int __ns2__GetAllAppVersionInfo(_ns1__GetAllAppVersionInfo *ns1__GetAllAppVersionInfo, _ns1__GetAllAppVersionInfoResponse &ns1__GetAllAppVersionInfoResponse);

//gsoap ns2 service method-action: GetAppVersionInfo http://127.0.0.1/HallWebService/GetAppVersionInfo
int __ns2__GetAppVersionInfo(_ns1__GetAppVersionInfo *ns1__GetAppVersionInfo, _ns1__GetAppVersionInfoResponse &ns1__GetAppVersionInfoResponse);
