#pragma once
// The binding of the session service: the library's one gSOAP context and the endpoint every
// call uses, with the web proxy, the time-outs and the login's fail-over between the configured
// addresses.

#include "common/SoapProxy.h"
#include "common/ServiceSection.h"
#include "session_gateway/SessionWire.h"

#include <string>

// Used when no configured address is left.
inline constexpr char SESSION_FALLBACK_ENDPOINT[] = "http://127.0.0.1:8080/ClientServer/ClientServerService";

class ClientServerServicePortBinding {
public:
    // Makes the context (null when it cannot be made), seeds rand(), reads [ClientService] of
    // iniPath into `addresses` (unless told not to) and picks the first address, then sets up
    // the proxy from [PROXY]. Built once per load of the library.
    ClientServerServicePortBinding(ServiceAddressList& addresses, const std::string& iniPath,
                                   bool readAddresses = true,
                                   const char* fallbackEndpoint = SESSION_FALLBACK_ENDPOINT);
    virtual ~ClientServerServicePortBinding();
    ClientServerServicePortBinding(const ClientServerServicePortBinding&) = delete;
    ClientServerServicePortBinding& operator=(const ClientServerServicePortBinding&) = delete;

    // The login stub with fail-over: the address in use, then every other configured one in
    // random order, then the fall-back once. 0 when one answered, else the last attempt's error.
    // Called under the library lock, which it lets go between attempts (after releasing the
    // failed attempt's data); the answer of the successful attempt stays in the context.
    virtual int login(SessionSoap::ns1__login* request, SessionSoap::ns1__loginResponse* response);

    // Drops the address in use and points the endpoint at another one, or at the fall-back.
    void PickServiceAddress();
    // Points the endpoint at configured address `index` without changing the index in use.
    void SelectAddress(int index);

    struct soap* soap = nullptr;
    const char* endpoint = nullptr;
    char m_szEndpoint[260] = {};
    CSoapProxy m_Proxy;

private:
    ServiceAddressList& m_Addresses;
    std::string m_strFallback;
};

// The client's own IPv4 address for the login: the first adapter's whose first octet is
// neither 0 nor 255; empty when there is none.
std::string GetFirstLanAddress();
