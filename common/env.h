// Shared SOAP environment of every gateway that runs in the hall's process.
//
// Debian's shared gSOAP runtime binds its header and fault callbacks (soap_getheader,
// soap_putheader, soap_getfault, ...) once, to the first module loaded. Every gateway is
// therefore built from this one file (soapcpp2 -penv env.h), so whichever module wins, it reads
// every service's Header and Fault alike. Any change here means rebuilding all gateways.
//
// The Header carries the user service's block; the session service sends and expects none.
// The Fault is soapcpp2's default (SOAP 1.1 and 1.2 fields).

//gsoap ns1 schema namespace: http://127.0.0.1/HallWebService/
//gsoap ns1 schema elementForm: qualified

// The user service's authentication block: account and digest, both always set by the client.
// The open attribute text is written verbatim when set; the client never sets it.
class ns1__MySoapHeader
{
  public:
    char *UserID 0;
    char *PassWord 0;
    @_XML __anyAttribute;
    struct soap *soap;
};

struct SOAP_ENV__Header
{
    ns1__MySoapHeader *ns1__MySoapHeader_;
};
