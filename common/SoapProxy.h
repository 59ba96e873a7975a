#pragma once
// The web proxy of a gateway's SOAP context, taken from the [PROXY] settings. The context points
// into this object's texts, so it lives as long as the context. Header-only on purpose: each
// gateway compiles it against its own view of the SOAP context.

#include "common/AppConfig.h"

#include <cstdio>
#include <cstring>
#include <stdsoap2.h>
#include <string>

class CSoapProxy {
public:
    CSoapProxy() = default;
    CSoapProxy(const CSoapProxy&) = delete;
    CSoapProxy& operator=(const CSoapProxy&) = delete;
    // The password must not outlive the client in freed memory.
    ~CSoapProxy() { std::memset(m_szPassword, 0, sizeof m_szPassword); }

    // Reads the settings and, when a proxy is to be used, sets it on the context.
    void Apply(struct soap* soap, const std::string& iniPath)
    {
        const ProxyConfig proxy = ReadProxyConfig(iniPath);
        if (!soap || !proxy.UseProxy())
            return;
        // The reader refuses values over these limits, so nothing is cut here.
        std::snprintf(m_szHost, sizeof m_szHost, "%s", proxy.host.c_str());
        soap->proxy_host = m_szHost;
        soap->proxy_port = proxy.port;
        if (proxy.UseCredentials()) {
            std::snprintf(m_szUser, sizeof m_szUser, "%s", proxy.user.c_str());
            std::snprintf(m_szPassword, sizeof m_szPassword, "%s", proxy.password.c_str());
            soap->proxy_userid = m_szUser;
            soap->proxy_passwd = m_szPassword;
        }
    }

private:
    char m_szHost[20] = {};
    char m_szUser[50] = {};
    char m_szPassword[50] = {};
};
