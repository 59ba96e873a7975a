#pragma once
// SessionGateway's engine interfaces: logon and logout, and the heartbeat, login-state query and
// service addresses. The engine also implements IDataProcessSink for the calculation records.

#include "common/UnknownEx.h"
#include "common/interfaces/DataProcessSink.h"
#include "platform/Guid.h"
#include "platform/Types.h"

// {656E6E0B-EC8D-43E2-B051-49D827EDEB0B}
inline constexpr GUID IID_ILogonServiceRequest{
    0x656E6E0B, 0xEC8D, 0x43E2, {0xB0, 0x51, 0x49, 0xD8, 0x27, 0xED, 0xEB, 0x0B}};
inline constexpr DWORD VER_ILogonServiceRequest = 0x01010000;

// {3FC2D100-5B71-4657-AA02-DDC4EF6AF6CA}
inline constexpr GUID IID_IPlazaFunctionGroup{
    0x3FC2D100, 0x5B71, 0x4657, {0xAA, 0x02, 0xDD, 0xC4, 0xEF, 0x6A, 0xF6, 0xCA}};
inline constexpr DWORD VER_IPlazaFunctionGroup = 0x01010000;

// Slots: the three of IUnknownEx, then Logon, Logout.
class ILogonServiceRequest : public IUnknownEx {
public:
    // account and password (the MD5 digest of the typed password) in the hall's code page.
    // 0 logged in; 11050 no service address answered; otherwise the platform's code.
    virtual int Logon(const char* account, const char* password) = 0;
    // 0; 11054 the service did not answer; otherwise the platform's code.
    virtual int Logout() = 0;
};

// Slots: the three of IUnknownEx, then the six below in this order.
class IPlazaFunctionGroup : public IUnknownEx {
public:
    // 0; 12205 no session user state; 12206 no answer; otherwise the platform's code.
    virtual int SendHeartbeat() = 0;
    // Asks the given endpoint. 12306 for a null endpoint; else 0, 12301, 12302, 12304 or 12305.
    virtual int QueryLoginState(const char* endpoint) = 0;
    // Points the binding at the configured address `index` (the index in use stays); returns index.
    virtual int SelectServiceAddress(int index) = 0;
    virtual int GetServiceAddressCount() = 0;
    // *out = the address text at index (the library's; valid until the list changes); returns out.
    virtual char** GetServiceAddress(int index, char** out) = 0;
    // Index of the address in use; -1 while the fall-back endpoint is in use.
    virtual int GetCurrentServiceIndex() = 0;
};
