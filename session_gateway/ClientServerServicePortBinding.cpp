/*
 * Owns a SOAP context together with the endpoint its calls go to, and retries login across the
 * listed service addresses. The constructor creates the context, settles the endpoint from the ini
 * file's list or the fallback, then applies the proxy settings. The endpoint is a bare pointer
 * into m_szEndpoint or m_strFallback, so changing either buffer changes or invalidates it.
 */
#include "session_gateway/ClientServerServicePortBinding.h"

#include "common/AppConfig.h"
#include "common/LogFile.h"
#include "platform/Network.h"
#include "session_gateway/SessionGatewayState.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void CopyText(char* buffer, std::size_t size, const std::string& text) {
    // strncpy adds no terminator when the text fills the count, hence the explicit one. A size of
    // 8 keeps 7 characters; size must be at least 1.
    std::strncpy(buffer, text.c_str(), size - 1);
    buffer[size - 1] = '\0';
}

}  // namespace

ClientServerServicePortBinding::ClientServerServicePortBinding(ServiceAddressList& addresses,
                                                               const std::string& iniPath, bool readAddresses,
                                                               const char* fallbackEndpoint)
    : m_Addresses(addresses), m_strFallback(fallbackEndpoint ? fallbackEndpoint : SESSION_FALLBACK_ENDPOINT) {
    soap = SessionSoap::NewSessionContext();
    // This reseeds the generator of the whole process, and objects built within the same second
    // restart the same sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (readAddresses) {
        ReadServiceSection(iniPath.c_str(), SECTION_CLIENT_SERVICE, m_Addresses);
        PickServiceAddress();
    } else {
        endpoint = m_strFallback.c_str();
    }
    m_Proxy.Apply(soap, iniPath);
}

ClientServerServicePortBinding::~ClientServerServicePortBinding() {
    SessionSoap::FreeSessionContext(soap);
}

void ClientServerServicePortBinding::PickServiceAddress() {
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no arguments.
    const std::string* picked = ::PickServiceAddress(m_Addresses);
    // A text as long as the buffer is refused as well, since the terminator needs the last byte.
    if (!picked || picked->size() >= sizeof m_szEndpoint) {
        if (!picked)
            g_LogFile.Log("[SGW]找不到有效服务地址为！");
        endpoint = m_strFallback.c_str();
        if (picked)  // cannot happen: the reader keeps no line longer than the buffer
            m_Addresses.index = -1;
        return;
    }
    CopyText(m_szEndpoint, sizeof m_szEndpoint, *picked);
    endpoint = m_szEndpoint;
}

void ClientServerServicePortBinding::SelectAddress(int index) {
    // A bad index leaves the current endpoint in place.
    if (index < 0 || index >= m_Addresses.Count())
        return;
    CopyText(m_szEndpoint, sizeof m_szEndpoint, m_Addresses.addresses[index]);
    endpoint = m_szEndpoint;
}

// Returns a failure only when the address list is empty; otherwise it keeps trying until a login
// succeeds. The caller must hold g_csSessionLock.
int ClientServerServicePortBinding::login(SessionSoap::ns1__login* request, SessionSoap::ns1__loginResponse* response) {
    for (;;) {
        int result = soap ? SessionSoap::soap_call___ns1__login(soap, endpoint, request, response) : SOAP_EOM;
        std::string name = m_Addresses.CurrentName();
        if (result == SOAP_OK) {
            g_LogFile.Log("[SGW]address：%s，login success！", name.c_str());
            return SOAP_OK;
        }
        g_LogFile.Log("[SGW]address：%s，login failure！", name.c_str());
        if (m_Addresses.Count() == 0)
            return result;
        PickServiceAddress();
        // The failed attempt leaves nothing the caller needs; other threads may use the context
        // before the next attempt.
        SessionSoap::ReleaseContextData(soap);
        // State guarded by the lock may have changed once Enter returns.
        g_csSessionLock.Leave();
        g_csSessionLock.Enter();
    }
}

std::string GetFirstLanAddress() {
    for (const LocalAddress& address : GetLocalIPv4Addresses()) {
        in_addr parsed{};
        if (inet_pton(AF_INET, address.ipv4.c_str(), &parsed) != 1)
            continue;  // does not convert: as the 255 case
        unsigned first = ntohl(parsed.s_addr) >> 24;
        if (first == 0 || first == 255)
            continue;
        return address.ipv4;
    }
    // An empty string tells the caller that no address qualified.
    return {};
}
