#pragma once
// The engine behind CreateUserServiceEngine: converts between the hall's records (GBK) and the
// wire classes (UTF-8), calls the user web service through the library's one client, and
// answers with pointers into the result cache. Every operation holds the library-wide lock for
// its whole run; nothing here throws, shows or logs (the client writes the log lines).

#include "common/interfaces/UserServiceEngine.h"

class CUserServiceEngine final : public IUserServiceEngine {
 public:
  bool IsValid() override;
  bool Release() override;
  void* QueryInterface(const GUID& iid, DWORD version) override;

  tagUserInfo* QueryUserInfo(const char* account) override;
  int UpdateUserInfo(const tagUserInfo* info) override;
  std::vector<tagServiceInfo>* QueryServiceInfoArray() override;
  void GetNewestUpdateTime(char* out, DWORD outSize) override;
  tagClientVersion* GetClientVersionInfo() override;
  std::vector<tagAppVersion>* GetAllAppVersionInfo() override;
  tagAppVersion* GetAppVersionInfo(int nGlobalID) override;
};
