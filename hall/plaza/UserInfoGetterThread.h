#pragma once
// The profile-request thread of the session chain: one ProfileGateway request per start, its
// result pointer posted to the plaza view (null: the request failed).

#include "common/interfaces/UserServiceEngine.h"
#include "kits/corekit/ServiceThread.h"

#include <atomic>

class CPlazaViewItem;

inline constexpr int REQ_CLIENT_VERSION = 1001;
inline constexpr int REQ_USER_INFO = 1002;
inline constexpr int REQ_SERVICE_LIST = 1003;
inline constexpr int REQ_APP_VERSIONS = 1006;

class CUserInfoGetterThread : public CServiceThread {
public:
    CUserInfoGetterThread();
    ~CUserInfoGetterThread() override;

    void QueryClientVersion(CPlazaViewItem* view);
    void QueryUserInfo(const char* account, CPlazaViewItem* view);
    void QueryServiceList(CPlazaViewItem* view);
    void QueryAllAppVersions(CPlazaViewItem* view);

    // Copies at most 49 bytes of the account.
    void SetUserAccount(const char* account);
    const char* GetUserAccount() const { return m_szUserAccount; }
    int GetRequestCode() const { return m_nRequestCode.load(); }

    // ProfileGateway's slots; null when the library is not loaded.
    static tagClientVersion* GetClientVersionInfo();
    static tagUserInfo* QueryUserInfoOf(const char* account);
    static std::vector<tagServiceInfo>* QueryServiceInfoArray();
    static std::vector<tagAppVersion>* GetAllAppVersionInfo();

protected:
    bool ThreadBody() override;

private:
    void Start(int code, CPlazaViewItem* view, const char* account);

    CPlazaViewItem* m_pPlazaViewItem = nullptr;
    char m_szUserAccount[50];
    std::atomic<int> m_nRequestCode{0};
};
