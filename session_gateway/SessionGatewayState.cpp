/*
 * Creates and deletes the shared objects while holding g_csSessionLock, so an operation that takes
 * the lock never meets a half-built state. Allocation uses nothrow new, which leaves a null
 * pointer for the operations to test.
 */
#include "session_gateway/SessionGatewayState.h"

#include "common/AppConfig.h"

#include <new>

CriticalSection g_csSessionLock;
SessionSoap::ns5__UserStateInfoDefine* g_pUserStateInfo = nullptr;

ServiceAddressList& ServiceAddresses() {
    alignas(ServiceAddressList) static unsigned char storage[sizeof(ServiceAddressList)];
    // Runs once, at the first call; placement new registers no destructor.
    static ServiceAddressList* list = new (storage) ServiceAddressList();
    return *list;
}
ClientServerServicePortBinding* g_pServiceBinding = nullptr;

void SessionGatewayStartup(const SessionGatewayOptions& options) {
    CriticalSectionLock lock(g_csSessionLock);
    if (g_pServiceBinding || g_pUserStateInfo)
        return;
    g_pUserStateInfo = new (std::nothrow) SessionSoap::ns5__UserStateInfoDefine(true);
    std::string iniPath = options.iniPath.empty() ? GetAppConfigPath() : options.iniPath;
    const char* fallback =
        options.fallbackEndpoint.empty() ? SESSION_FALLBACK_ENDPOINT : options.fallbackEndpoint.c_str();
    g_pServiceBinding = new (std::nothrow)
        ClientServerServicePortBinding(ServiceAddresses(), iniPath, true, fallback);
}

void SessionGatewayShutdown() {
    CriticalSectionLock lock(g_csSessionLock);
    delete g_pServiceBinding;
    g_pServiceBinding = nullptr;
    // The binding holds a reference to this list, so it is deleted first.
    ServiceAddresses() = {};
    delete g_pUserStateInfo;
    g_pUserStateInfo = nullptr;
}
