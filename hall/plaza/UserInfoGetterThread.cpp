/*
 * Runs one profile request per start on a worker thread and posts the answer to the view that
 * asked for it. A query method goes through Start, which stops an earlier run, stores view,
 * account and request code, and starts the thread; ThreadBody then picks the engine call and the
 * message by that code. The stored fields hand the request to the thread, so they must be set
 * before it starts.
 */
#include "hall/plaza/UserInfoGetterThread.h"

#include "hall/program/Globals.h"
#include "hall/program/HallMessages.h"
#include "hall/plaza/PlazaViewItem.h"

#include <chrono>
#include <cstring>
#include <thread>

CUserInfoGetterThread::CUserInfoGetterThread() { m_szUserAccount[0] = 0; }

// Ends the run here because ThreadBody uses members of this class, which are gone once this
// destructor has finished.
CUserInfoGetterThread::~CUserInfoGetterThread() { TerminateThread(0); }

void CUserInfoGetterThread::SetUserAccount(const char* account) {
    if (account == nullptr) account = "";
    // Room is kept for the terminator: a 60-byte account is cut to 49 bytes and the zero goes to
    // index 49.
    const std::size_t length = strnlen(account, sizeof(m_szUserAccount) - 1);
    std::memcpy(m_szUserAccount, account, length);
    m_szUserAccount[length] = 0;
}

void CUserInfoGetterThread::Start(int code, CPlazaViewItem* view, const char* account) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A previous run may still be posting its result; it ends before the next one starts.
    TerminateThread(0);
    m_pPlazaViewItem = view;
    // Null leaves the stored account as it was; the queries that need none pass null.
    if (account != nullptr) SetUserAccount(account);
    m_nRequestCode = code;
    StartThead();
}

void CUserInfoGetterThread::QueryClientVersion(CPlazaViewItem* view) { Start(REQ_CLIENT_VERSION, view, nullptr); }
void CUserInfoGetterThread::QueryUserInfo(const char* account, CPlazaViewItem* view) {
    // Null becomes a non-null pointer, so Start overwrites the account of an earlier query instead
    // of reusing it.
    Start(REQ_USER_INFO, view, account != nullptr ? account : "");
}
void CUserInfoGetterThread::QueryServiceList(CPlazaViewItem* view) { Start(REQ_SERVICE_LIST, view, nullptr); }
void CUserInfoGetterThread::QueryAllAppVersions(CPlazaViewItem* view) { Start(REQ_APP_VERSIONS, view, nullptr); }

tagClientVersion* CUserInfoGetterThread::GetClientVersionInfo() {
    IUserServiceEngine* engine = g_UserServiceEngineHelper.GetInterface();
    return engine != nullptr ? engine->GetClientVersionInfo() : nullptr;
}
tagUserInfo* CUserInfoGetterThread::QueryUserInfoOf(const char* account) {
    IUserServiceEngine* engine = g_UserServiceEngineHelper.GetInterface();
    return engine != nullptr ? engine->QueryUserInfo(account) : nullptr;
}
std::vector<tagServiceInfo>* CUserInfoGetterThread::QueryServiceInfoArray() {
    IUserServiceEngine* engine = g_UserServiceEngineHelper.GetInterface();
    return engine != nullptr ? engine->QueryServiceInfoArray() : nullptr;
}
std::vector<tagAppVersion>* CUserInfoGetterThread::GetAllAppVersionInfo() {
    IUserServiceEngine* engine = g_UserServiceEngineHelper.GetInterface();
    return engine != nullptr ? engine->GetAllAppVersionInfo() : nullptr;
}

bool CUserInfoGetterThread::ThreadBody() {
    const int code = m_nRequestCode.load();
    if (m_pPlazaViewItem != nullptr) {
        UINT message = 0;
        void* result = nullptr;
        switch (code) {
            case REQ_CLIENT_VERSION: message = WM_CLIENT_VERSION_RESULT; result = GetClientVersionInfo(); break;
            case REQ_USER_INFO: message = WM_USER_INFO_RESULT; result = QueryUserInfoOf(m_szUserAccount); break;
            case REQ_SERVICE_LIST: message = WM_SERVICE_LIST_RESULT; result = QueryServiceInfoArray(); break;
            case REQ_APP_VERSIONS: message = WM_APP_VERSIONS_RESULT; result = GetAllAppVersionInfo(); break;
            default: break;
        }
        // A null result is posted too, so the view hears of a failure; an unknown code leaves
        // message 0 and posts nothing.
        if (message != 0) PostHallMessage(m_pPlazaViewItem, message, reinterpret_cast<WPARAM>(result), 0);
    }
    m_nRequestCode = 0;
    return false;
}
