// Message classes and call stubs of the platform's session and compute service (SOAP 1.1,
// document/literal, binding "ClientServerServicePortBinding"). soapcpp2 generates the C++ code
// from this file at build time, in the C++ namespace SessionSoap; the envelope's Header and Fault
// come from common/env.h, shared with the other gateway of the process.
//
// Optional elements are pointers (null: absent, never xsi:nil); required ones are plain members
// and always written. Strings hold UTF-8 text. Destructors free nothing the members point to,
// except the owning user-state records and the login request, whose owning constructors are
// written by hand in WireRecords.cpp.

//gsoap ns5 schema namespace: http://schema.platform.example/schema/AuthenticAndAuthorirySchema
//gsoap ns5 schema elementForm: qualified
//gsoap ns5 schema attributeForm: unqualified

//gsoap ns3 schema namespace: http://schema.platform.example/schema/ServerLevelInvokeInfoSchema
//gsoap ns3 schema elementForm: qualified
//gsoap ns3 schema attributeForm: unqualified

//gsoap ns6 schema namespace: http://schema.platform.example/
//gsoap ns6 schema elementForm: qualified
//gsoap ns6 schema attributeForm: unqualified

//gsoap ns1 schema namespace: http://service.platform.example/
//gsoap ns1 schema elementForm: unqualified
//gsoap ns1 schema attributeForm: unqualified

//gsoap ns1 service name: ClientServerServicePortBinding
//gsoap ns1 service type: ClientServerService
//gsoap ns1 service protocol: SOAP1.1
//gsoap ns1 service style: document
//gsoap ns1 service encoding: literal
//gsoap ns1 service location: http://127.0.0.1:8080/ClientServer/ClientServerService

#import "stl.h"

typedef long long xsd__long;

// Bytes carried inline as base64 text, with serializers of our own (Base64Bytes.cpp): the
// runtime's reader decodes one character per call, which cost more than all else of a 61,440-byte
// run together.
#include "session_gateway/Base64Bytes.h"
extern typedef class Base64Bytes xsd__base64Binary;

enum ns3__InfoInvokeResultDefine
{
    ns3__InfoInvokeResultDefine__success = 0,
    ns3__InfoInvokeResultDefine__failed = 1,
    ns3__InfoInvokeResultDefine__exception = 2
};

enum ns6__InfoInvokeResultDefine
{
    ns6__InfoInvokeResultDefine__success = 0,
    ns6__InfoInvokeResultDefine__failed = 1,
    ns6__InfoInvokeResultDefine__exception = 2
};

// What the client fills in at login.
class ns5__NativeFilledUserInfoDefine
{
  public:
    std::string *userName 0;
    std::string *password 0;
    std::string *lanIp 0;
    struct soap *soap;
    [ bool m_bOwnsMembers; ]
    ns5__NativeFilledUserInfoDefine();
    ns5__NativeFilledUserInfoDefine(bool bOwnsMembers);
    virtual ~ns5__NativeFilledUserInfoDefine();
};

// What the service fills in at login; sent back unchanged.
class ns5__ServerFilledUserInfoDefine
{
  public:
    std::string *wanIP 0;
    time_t loginTime 1;
    std::string *permissionStub 0;
    std::string *userId 0;
    time_t lastVisitTime 1;
    struct soap *soap;
    [ bool m_bOwnsMembers; ]
    ns5__ServerFilledUserInfoDefine();
    ns5__ServerFilledUserInfoDefine(bool bOwnsMembers);
    virtual ~ns5__ServerFilledUserInfoDefine();
};

// The session's user state, sent as usi.
class ns5__UserStateInfoDefine
{
  public:
    ns5__ServerFilledUserInfoDefine *serverFilled 0;
    ns5__NativeFilledUserInfoDefine *nativeFilled 0;
    struct soap *soap;
    [ bool m_bOwnsMembers; ]
    ns5__UserStateInfoDefine();
    ns5__UserStateInfoDefine(bool bOwnsMembers);
    virtual ~ns5__UserStateInfoDefine();
};

// Outcome of a session call. An answer without infoInvokeResult reads as "failed", never as
// success.
class ns3__ServerLevlelInvokeInfoDefine
{
  public:
    enum ns3__InfoInvokeResultDefine infoInvokeResult 1 = ns3__InfoInvokeResultDefine__failed;
    std::string infoContent 1;
    std::string infoSource 1;
    std::string *dllErrorContent 0;
    xsd__long *dllErrorCode 0;
    xsd__long *dllGlobaAssignedId 0;
    struct soap *soap;
};

// Answer of login, heartbeatTransmit and GetLoginState.
class ns5__RuntimeUserStateInfoDefine
{
  public:
    ns5__UserStateInfoDefine *userStateInfo 0;
    ns3__ServerLevlelInvokeInfoDefine *serverLeveInvokeInfo 0;
    struct soap *soap;
};

// A byte array with its length beside it.
class ns6__ArrayDefine
{
  public:
    xsd__long byteArrayLength 1;
    xsd__base64Binary *rtByteArrayContent 0;
    struct soap *soap;
};

class ns6__InputParameterDefine
{
  public:
    ns6__ArrayDefine *inputByteArray 0;
    struct soap *soap;
};

// Outcome of a calculation; a missing infoInvokeResult reads as "failed".
class ns6__ServerLevlelInvokeInfoDefine
{
  public:
    enum ns6__InfoInvokeResultDefine infoInvokeResult 1 = ns6__InfoInvokeResultDefine__failed;
    std::string *infoContent 0;
    std::string *infoSource 0;
    std::string *dllErrorContent 0;
    xsd__long dllErrorCode 1;
    xsd__long dllGlobaAssignedId 1;
    struct soap *soap;
};

class ns6__OutputParameterDefine
{
  public:
    ns6__ArrayDefine *outputByteArray 0;
    ns6__ServerLevlelInvokeInfoDefine *serverLevelInvokeInfoDefine 0;
    struct soap *soap;
};

class ns1__login
{
  public:
    ns5__NativeFilledUserInfoDefine *nui 0;
    struct soap *soap;
    [ bool m_bOwnsMembers; ]
    ns1__login();
    ns1__login(bool bOwnsMembers);
    virtual ~ns1__login();
};

class ns1__loginResponse
{
  public:
    ns5__RuntimeUserStateInfoDefine *return_ 0;
    struct soap *soap;
};

class ns1__logout
{
  public:
    ns5__UserStateInfoDefine *usi 0;
    struct soap *soap;
};

class ns1__logoutResponse
{
  public:
    ns3__ServerLevlelInvokeInfoDefine *return_ 0;
    struct soap *soap;
};

class ns1__heartbeatTransmit
{
  public:
    ns5__UserStateInfoDefine *usi 0;
    struct soap *soap;
};

class ns1__heartbeatTransmitResponse
{
  public:
    ns5__RuntimeUserStateInfoDefine *return_ 0;
    struct soap *soap;
};

class ns1__GetLoginState
{
  public:
    ns5__UserStateInfoDefine *usi 0;
    struct soap *soap;
};

class ns1__GetLoginStateResponse
{
  public:
    ns5__RuntimeUserStateInfoDefine *return_ 0;
    struct soap *soap;
};

class ns1__prepareRun
{
  public:
    xsd__long globalAssignedId 1;
    xsd__long threadNum 1;
    ns5__UserStateInfoDefine *usi 0;
    struct soap *soap;
};

class ns1__prepareRunResponse
{
  public:
    ns3__ServerLevlelInvokeInfoDefine *return_ 0;
    struct soap *soap;
};

class ns1__run
{
  public:
    ns5__UserStateInfoDefine *usi 0;
    ns6__InputParameterDefine *in 0;
    xsd__long outputLength 1;
    xsd__long globalAssignedId 1;
    xsd__long funcId 1;
    struct soap *soap;
};

class ns1__runResponse
{
  public:
    ns6__OutputParameterDefine *return_ 0;
    struct soap *soap;
};

class ns1__finishRun
{
  public:
    ns5__UserStateInfoDefine *usi 0;
    xsd__long globalAssignedId 1;
    struct soap *soap;
};

class ns1__finishRunResponse
{
  public:
    ns3__ServerLevlelInvokeInfoDefine *return_ 0;
    struct soap *soap;
};

//gsoap ns1 service method-action: login ""
int __ns1__login(ns1__login *ns1__login_, ns1__loginResponse &ns1__loginResponse_);

//gsoap ns1 service method-action: logout ""
int __ns1__logout(ns1__logout *ns1__logout_, ns1__logoutResponse &ns1__logoutResponse_);

//gsoap ns1 service method-action: heartbeatTransmit ""
int __ns1__heartbeatTransmit(ns1__heartbeatTransmit *ns1__heartbeatTransmit_,
                             ns1__heartbeatTransmitResponse &ns1__heartbeatTransmitResponse_);

//gsoap ns1 service method-action: GetLoginState ""
int __ns1__GetLoginState(ns1__GetLoginState *ns1__GetLoginState_,
                         ns1__GetLoginStateResponse &ns1__GetLoginStateResponse_);

//gsoap ns1 service method-action: prepareRun ""
int __ns1__prepareRun(ns1__prepareRun *ns1__prepareRun_,
                      ns1__prepareRunResponse &ns1__prepareRunResponse_);

//gsoap ns1 service method-action: run ""
int __ns1__run(ns1__run *ns1__run_, ns1__runResponse &ns1__runResponse_);

//gsoap ns1 service method-action: finishRun ""
int __ns1__finishRun(ns1__finishRun *ns1__finishRun_,
                     ns1__finishRunResponse &ns1__finishRunResponse_);
