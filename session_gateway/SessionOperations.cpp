/*
 * Carries out the session calls and keeps the user state they share. Login stores the client's
 * data and the service's answer in g_pUserStateInfo; logout, heartbeat and state query send that
 * record back, and a heartbeat may refresh its addresses. Each works under the library lock until
 * it has copied what it needs, though login's fail-over lets the lock go between attempts. A
 * result of 0 means success; other values come from the platform or from this library.
 */
#include "session_gateway/SessionOperations.h"

#include "common/CodePage.h"
#include "session_gateway/AnswerReading.h"
#include "session_gateway/SessionGatewayState.h"

#include <cstdlib>
#include <string>

using namespace SessionSoap;

namespace {

// Releases what the call left in the context when the operation is done with it.
class ContextRelease {
public:
    explicit ContextRelease(struct soap* soap) : m_soap(soap) {}
    ~ContextRelease() { ReleaseContextData(m_soap); }
    ContextRelease(const ContextRelease&) = delete;
    ContextRelease& operator=(const ContextRelease&) = delete;

private:
    struct soap* m_soap;
};

// The hall's text as UTF-8; the text as given when it does not convert.
std::string ToUtf8(const char* text) {
    // Conversion goes through wide characters, and both intermediate buffers are released with
    // free. A null text gives an empty string.
    if (!text || !*text)
        return text ? text : "";
    WCHAR* wide = AnsiToWide(text);
    if (!wide)
        return text;
    char* utf8 = WideToUtf8(wide);
    // Freed before the result is tested, so the early return below leaks nothing.
    std::free(wide);
    if (!utf8)
        return text;
    std::string result(utf8);
    std::free(utf8);
    return result;
}

// The platform's code of a failed outcome; `fallback` when the answer names no usable code, so
// such an answer is never read as success.
int PlatformCode(const std::string* infoContent, int fallback) {
    int code = 0;
    // A refused logout whose text holds no usable code gives 11054, for example.
    return ReadPlatformCode(infoContent, &code) ? code : fallback;
}

// Texts of the session user state go back to the platform with every request, so an answer
// whose text is longer than this is refused.
constexpr std::size_t kMaxAddressBytes = 259;        // wanIP, lanIp, userId
constexpr std::size_t kMaxPermissionStubBytes = 4095;

// Counts bytes of UTF-8, not characters: with a bound of 259, a text of 259 bytes passes and one
// of 260 does not. An absent text fits.
bool Fits(const std::string* text, std::size_t bound) { return !text || text->size() <= bound; }

// Call with the library lock held. Null means either no binding or a binding without a context.
struct soap* Context() { return g_pServiceBinding ? g_pServiceBinding->soap : nullptr; }

}  // namespace

int SessionLogin(const char* account, const char* password) {
    CriticalSectionLock lock(g_csSessionLock);
    struct soap* soap = Context();
    if (!g_pServiceBinding || !g_pUserStateInfo)
        return SGW_LOGIN_NO_ANSWER;
    if (soap) {
        // Makes gSOAP treat char strings as UTF-8, which is what ToUtf8 delivers. The flags stay
        // set on the context for the calls that follow.
        soap_set_imode(soap, SOAP_C_UTFSTRING);
        soap_set_omode(soap, SOAP_C_UTFSTRING);
    }
    std::string lanIp = GetFirstLanAddress();
    std::string userName = ToUtf8(account);
    std::string digest = ToUtf8(password);

    // Filled before the call, so these values remain even when the login fails. Writing through
    // the pointers relies on the owning constructor, chosen with true at startup, having made the
    // strings.
    ns5__NativeFilledUserInfoDefine* native = g_pUserStateInfo->nativeFilled;
    *native->lanIp = lanIp;
    *native->userName = userName;
    *native->password = digest;

    // The request carries its own copies because the lock is let go between attempts, when another
    // thread may change the shared user state.
    ns1__login request(true);
    *request.nui->password = digest;
    *request.nui->userName = userName;
    *request.nui->lanIp = lanIp;
    ns1__loginResponse response;
    // Declared after the lock, so on each return below the context's data goes first and the lock
    // second. Return values are computed before that, which lets PlatformCode still read the
    // answer.
    ContextRelease release(soap);
    if (g_pServiceBinding->login(&request, &response) != SOAP_OK)
        return SGW_LOGIN_NO_ANSWER;
    if (!response.return_ || !response.return_->serverLeveInvokeInfo)
        return SGW_LOGIN_NO_ANSWER;
    const ns3__ServerLevlelInvokeInfoDefine* outcome = response.return_->serverLeveInvokeInfo;
    // Covers both failed and exception; the platform's own code is preferred to the general one.
    if (outcome->infoInvokeResult != ns3__InfoInvokeResultDefine__success)
        return PlatformCode(&outcome->infoContent, SGW_LOGIN_NO_ANSWER);

    // A successful answer without user state still counts as a login and leaves the stored service
    // data as it was.
    const ns5__UserStateInfoDefine* state = response.return_->userStateInfo;
    if (state && state->serverFilled) {
        const ns5__ServerFilledUserInfoDefine* answer = state->serverFilled;
        // All three texts are checked before anything is stored, so a refused answer cannot leave
        // the service data half updated.
        if (!Fits(answer->wanIP, kMaxAddressBytes) || !Fits(answer->userId, kMaxAddressBytes) ||
            !Fits(answer->permissionStub, kMaxPermissionStubBytes))
            return SGW_LOGIN_NO_ANSWER;
        ns5__ServerFilledUserInfoDefine* kept = g_pUserStateInfo->serverFilled;
        // The times are always replaced, the texts only when present, so an absent text keeps its
        // value from an earlier login. Contents are copied, not pointers, because the answer's
        // memory is released on return.
        kept->loginTime = answer->loginTime;
        kept->lastVisitTime = answer->lastVisitTime;
        if (answer->wanIP)
            *kept->wanIP = *answer->wanIP;
        if (answer->userId)
            *kept->userId = *answer->userId;
        if (answer->permissionStub)
            *kept->permissionStub = *answer->permissionStub;
    }
    return 0;
}

// Leaves g_pUserStateInfo unchanged, whatever the platform answers.
int SessionLogout() {
    CriticalSectionLock lock(g_csSessionLock);
    struct soap* soap = Context();
    if (!soap)
        return SGW_LOGOUT_NO_ANSWER;
    ns1__logout request;
    request.usi = g_pUserStateInfo;
    ns1__logoutResponse response;
    ContextRelease release(soap);
    // The order matters: the response is looked at only after the stub reports SOAP_OK.
    if (soap_call___ns1__logout(soap, g_pServiceBinding->endpoint, &request, &response) != SOAP_OK ||
        !response.return_)
        return SGW_LOGOUT_NO_ANSWER;
    if (response.return_->infoInvokeResult != ns3__InfoInvokeResultDefine__success)
        return PlatformCode(&response.return_->infoContent, SGW_LOGOUT_NO_ANSWER);
    return 0;
}

int SessionHeartbeat() {
    CriticalSectionLock lock(g_csSessionLock);
    // Tested before the context, so a missing user state is told apart (12205) from a call that
    // could not be made (12206).
    if (!g_pUserStateInfo)
        return SGW_HEARTBEAT_NO_STATE;
    struct soap* soap = Context();
    if (!soap)
        return SGW_HEARTBEAT_NO_ANSWER;
    ns1__heartbeatTransmit request;
    request.usi = g_pUserStateInfo;
    ns1__heartbeatTransmitResponse response;
    ContextRelease release(soap);
    if (soap_call___ns1__heartbeatTransmit(soap, g_pServiceBinding->endpoint, &request, &response) != SOAP_OK ||
        !response.return_ || !response.return_->serverLeveInvokeInfo)
        return SGW_HEARTBEAT_NO_ANSWER;
    const ns3__ServerLevlelInvokeInfoDefine* outcome = response.return_->serverLeveInvokeInfo;
    if (outcome->infoInvokeResult != ns3__InfoInvokeResultDefine__success)
        return PlatformCode(&outcome->infoContent, SGW_HEARTBEAT_NO_ANSWER);

    // The service may have seen the client's addresses change: take both over when either did.
    const ns5__UserStateInfoDefine* state = response.return_->userStateInfo;
    // Both addresses must be present; when one is missing, neither stored address changes and the
    // heartbeat still succeeds.
    if (state && state->nativeFilled && state->serverFilled && state->nativeFilled->lanIp &&
        state->serverFilled->wanIP) {
        // An overlong address makes the heartbeat fail with 12206 even though the platform
        // reported success, and nothing is stored.
        if (!Fits(state->nativeFilled->lanIp, kMaxAddressBytes) || !Fits(state->serverFilled->wanIP, kMaxAddressBytes))
            return SGW_HEARTBEAT_NO_ANSWER;
        std::string& lanIp = *g_pUserStateInfo->nativeFilled->lanIp;
        std::string& wanIP = *g_pUserStateInfo->serverFilled->wanIP;
        if (lanIp != *state->nativeFilled->lanIp || wanIP != *state->serverFilled->wanIP) {
            lanIp = *state->nativeFilled->lanIp;
            wanIP = *state->serverFilled->wanIP;
        }
    }
    return 0;
}

// The endpoint must not be null; QueryLoginState turns null away before calling.
int SessionLoginState(const char* endpoint) {
    CriticalSectionLock lock(g_csSessionLock);
    if (!g_pUserStateInfo)
        return SGW_STATE_NO_SESSION;
    struct soap* soap = Context();
    if (!soap)
        return SGW_STATE_NO_ANSWER;
    ns1__GetLoginState request;
    request.usi = g_pUserStateInfo;
    ns1__GetLoginStateResponse response;
    ContextRelease release(soap);
    if (soap_call___ns1__GetLoginState(soap, endpoint, &request, &response) != SOAP_OK || !response.return_ ||
        !response.return_->serverLeveInvokeInfo)
        return SGW_STATE_NO_ANSWER;
    // Unlike the other operations, this one ignores the platform's code and maps the outcome
    // alone. An answer lacking infoInvokeResult reads as failed and gives 12302; exception, or a
    // value outside the enum, gives 12301.
    switch (response.return_->serverLeveInvokeInfo->infoInvokeResult) {
        case ns3__InfoInvokeResultDefine__success:
            return 0;
        case ns3__InfoInvokeResultDefine__failed:
            return SGW_STATE_FAILED;
        default:
            return SGW_STATE_EXCEPTION;
    }
}
