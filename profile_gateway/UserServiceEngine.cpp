#include "profile_gateway/UserServiceEngine.h"

#include "profile_gateway/AnswerBounds.h"
#include "profile_gateway/ProfileGateway.h"
#include "profile_gateway/ResultCache.h"

#include "common/CodePage.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

using namespace UserSoap;

namespace {

// Hall text to wire text (GBK -> UTF-16 -> UTF-8). False when it cannot be converted.
bool ToWire(const std::string& text, std::string* wire) {
  WCHAR* wide = AnsiToWide(text.c_str());
  if (!wide) return false;
  char* utf8 = WideToUtf8(wide);
  std::free(wide);
  if (!utf8) return false;
  *wire = utf8;
  std::free(utf8);
  return true;
}

// Wire text into a hall field that holds at most `bound` bytes. False when the text is longer: the
// answer is refused. An absent element or a text that cannot be converted leaves the field as it
// was.
bool FromWire(const std::string* wire, std::string* field, std::size_t bound) {
  if (!wire) return true;
  char* ansi = Utf8ToAnsi(wire->c_str());
  if (!ansi) return true;
  const bool fits = std::strlen(ansi) <= bound;
  if (fits) *field = ansi;
  std::free(ansi);
  return fits;
}

// The same for the list records, whose texts are plain and whose empty elements leave their
// field alone.
bool FromWireNotEmpty(const char* wire, std::string* field, std::size_t bound) {
  if (!wire || !*wire) return true;
  // ASCII reads the same in the hall's code page: most texts of a list (addresses, numbers)
  // go straight into their field.
  std::size_t length = 0;
  while (wire[length] != '\0' && static_cast<unsigned char>(wire[length]) < 0x80) ++length;
  if (wire[length] == '\0') {
    if (length > bound) return false;
    field->assign(wire, length);
    return true;
  }
  char* ansi = Utf8ToAnsi(wire);
  if (!ansi) return true;
  const bool fits = std::strlen(ansi) <= bound;
  if (fits) *field = ansi;
  std::free(ansi);
  return fits;
}

// Engine call scope: the library lock, and the client's answer released on the way out (every
// result has been copied by then).
class EngineCall {
 public:
  EngineCall() : m_lock(EngineLock()) {}
  ~EngineCall() {
    if (g_pUserWebService) g_pUserWebService->ReleaseAnswer();
    // This thread's allocator would keep a long list's answer for itself once freed, while the
    // hall builds its tree with the memory of another thread: give it back to the system.
    if (m_longAnswer) malloc_trim(0);
  }
  // The answer held a long list (see the destructor).
  void ReadLongList(std::size_t entries) { m_longAnswer = entries >= kLongList; }
  EngineCall(const EngineCall&) = delete;
  EngineCall& operator=(const EngineCall&) = delete;
  // The client and the cache exist (the library loaded fully).
  bool Ready() const {
    return g_pUserWebService && g_pUserInfo && g_pServiceInfoArray && g_pClientVersion &&
           g_pAppVersionArray && g_pAppVersion;
  }

 private:
  static constexpr std::size_t kLongList = 10000;
  CriticalSectionLock m_lock;
  bool m_longAnswer = false;
};

struct UserInfoText {
  std::string tagUserInfo::*field;
  std::string* ns1__UserInfo::*element;
  std::size_t bound;
};
const UserInfoText kUserInfoTexts[] = {
    {&tagUserInfo::Account, &ns1__UserInfo::Account, TEXT_BOUND_DEFAULT},
    {&tagUserInfo::Sex, &ns1__UserInfo::Sex, TEXT_BOUND_DEFAULT},
    {&tagUserInfo::FaceName, &ns1__UserInfo::FaceName, TEXT_BOUND_DEFAULT},
    {&tagUserInfo::Email, &ns1__UserInfo::Email, TEXT_BOUND_DEFAULT},
    {&tagUserInfo::NickName, &ns1__UserInfo::NickName, TEXT_BOUND_DEFAULT},
    {&tagUserInfo::QQ, &ns1__UserInfo::QQ, TEXT_BOUND_DEFAULT},
    {&tagUserInfo::WorkPlace, &ns1__UserInfo::WorkPlace, TEXT_BOUND_DEFAULT},
    {&tagUserInfo::Quotation, &ns1__UserInfo::Quotation, TEXT_BOUND_SIGNATURE},
    {&tagUserInfo::ImageID, &ns1__UserInfo::ImageID, TEXT_BOUND_DEFAULT},
};

bool CopyServiceInfo(const ns1__serviceInfo& in, tagServiceInfo* out) {
  return FromWireNotEmpty(in.LocalPath, &out->LocalPath, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.ServiceID, &out->ServiceID, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.BSAddress, &out->BSAddress, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.updateUrl, &out->updateUrl, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.BSHelp, &out->BSHelp, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.SimpleDesc, &out->SimpleDesc, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.CopyRight, &out->CopyRight, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.Version, &out->Version, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.BBSUrl, &out->BBSUrl, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.ShopUrl, &out->ShopUrl, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.ID, &out->ID, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.Name, &out->Name, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.Level, &out->Level, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.ParentID, &out->ParentID, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.OrderNum, &out->OrderNum, TEXT_BOUND_DEFAULT);
}

bool CopyAppVersion(const ns1__AppVersion& in, tagAppVersion* out) {
  return FromWireNotEmpty(in.LowestVersion, &out->LowestVersion, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.LastestVersion, &out->LastestVersion, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.VersionInfo, &out->VersionInfo, TEXT_BOUND_NOTES) &&
         FromWireNotEmpty(in.UpdateURL, &out->UpdateURL, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.LocalPath, &out->LocalPath, TEXT_BOUND_DEFAULT) &&
         FromWireNotEmpty(in.ServiceID, &out->ServiceID, TEXT_BOUND_DEFAULT);
}

const char kNewestUpdateTimeFailure[] = "读取大厅最近一次更新时间时发生WEB服务异常！";

}  // namespace

// Called through a live object, so the object is there.
bool CUserServiceEngine::IsValid() { return true; }

bool CUserServiceEngine::Release() {
  if (IsValid()) delete this;
  return true;
}

void* CUserServiceEngine::QueryInterface(const GUID& iid, DWORD version) {
  if (InterfaceMatches(iid, version, IID_IUserServiceEngine, VER_IUserServiceEngine) ||
      InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx)) {
    return static_cast<IUserServiceEngine*>(this);
  }
  return nullptr;
}

tagUserInfo* CUserServiceEngine::QueryUserInfo(const char* account) {
  if (!account) return nullptr;
  try {
    EngineCall call;
    if (!call.Ready()) return nullptr;
    std::string wireAccount = account;
    // An account that cannot be sent as UTF-8 would go out as bytes the service cannot read.
    if (!wireAccount.empty() && !ToWire(account, &wireAccount)) return nullptr;

    tagUserInfo& cached = *g_pUserInfo;
    cached = tagUserInfo{};
    cached.Province = cached.City = cached.District = 0;

    _ns1__QueryUerInfo request;
    request.userAccount = &wireAccount;
    _ns1__QueryUerInfoResponse response;
    if (g_pUserWebService->QueryUerInfo(&request, &response) != SOAP_OK) return nullptr;
    const ns1__UserInfo* result = response.QueryUerInfoResult;
    if (!result) return nullptr;

    for (const auto& text : kUserInfoTexts) {
      if (!FromWire(result->*text.element, &(cached.*text.field), text.bound)) {
        cached = tagUserInfo{};
        cached.Province = cached.City = cached.District = 0;
        return nullptr;
      }
    }
    cached.Age = result->Age;
    cached.LastUpdateDateTime = result->LastUpdateDateTime;
    cached.Province = result->Province;
    cached.City = result->City;
    cached.District = result->District;
    return &cached;
  } catch (...) {
    return nullptr;
  }
}

int CUserServiceEngine::UpdateUserInfo(const tagUserInfo* info) {
  if (!info) return 1;
  try {
    EngineCall call;
    if (!call.Ready()) return 1;
    *g_pUserInfo = *info;

    ns1__UserInfo wire(true);
    for (const auto& text : kUserInfoTexts) {
      const std::string& value = info->*text.field;
      // A text that cannot be converted is not sent as an empty element (that would erase the
      // stored value): the whole update fails instead.
      if (!value.empty() && !ToWire(value, wire.*text.element)) return 1;
    }
    wire.Age = info->Age;
    wire.LastUpdateDateTime = static_cast<time_t>(info->LastUpdateDateTime);
    wire.Province = info->Province;
    wire.City = info->City;
    wire.District = info->District;

    _ns1__UpdateUserInfo request;
    request.userInfo = &wire;
    _ns1__UpdateUserInfoResponse response;
    if (g_pUserWebService->UpdateUserInfo(&request, &response) != SOAP_OK) return 1;
    return response.UpdateUserInfoResult ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

std::vector<tagServiceInfo>* CUserServiceEngine::QueryServiceInfoArray() {
  try {
    EngineCall call;
    if (!call.Ready()) return nullptr;
    _ns1__QueryServiceInfoArray request;
    _ns1__QueryServiceInfoArrayResponse response;
    if (g_pUserWebService->QueryServiceInfoArray(&request, &response) != SOAP_OK) return nullptr;
    if (!response.QueryServiceInfoArrayResult) return nullptr;

    const std::vector<ns1__serviceInfo*>& items = response.QueryServiceInfoArrayResult->serviceInfo;
    call.ReadLongList(items.size());
    std::vector<tagServiceInfo> fresh;
    fresh.reserve(items.size());
    for (const ns1__serviceInfo* item : items) {
      if (!item) continue;
      tagServiceInfo record;
      if (!CopyServiceInfo(*item, &record)) return nullptr;
      fresh.push_back(std::move(record));
    }
    g_pServiceInfoArray->swap(fresh);
    return g_pServiceInfoArray;
  } catch (...) {
    return nullptr;
  }
}

void CUserServiceEngine::GetNewestUpdateTime(char* out, DWORD outSize) {
  if (!out || outSize == 0) return;
  std::string text = kNewestUpdateTimeFailure;
  try {
    EngineCall call;
    if (call.Ready()) {
      _ns1__GetNewestUpdateTime request;
      _ns1__GetNewestUpdateTimeResponse response;
      if (g_pUserWebService->GetNewestUpdateTime(&request, &response) == SOAP_OK) {
        const std::string* result = response.GetNewestUpdateTimeResult;
        text = result ? *result : std::string();
      }
    }
  } catch (...) {
    text = kNewestUpdateTimeFailure;
  }
  // The whole text or nothing: a cut time text would read as another time.
  if (text.size() >= outSize) text.clear();
  std::memcpy(out, text.c_str(), text.size() + 1);
}

tagClientVersion* CUserServiceEngine::GetClientVersionInfo() {
  try {
    EngineCall call;
    if (!call.Ready()) return nullptr;
    tagClientVersion& cached = *g_pClientVersion;
    cached = tagClientVersion{};
    _ns1__GetClientVersionInfo request;
    _ns1__GetClientVersionInfoResponse response;
    if (g_pUserWebService->GetClientVersionInfo(&request, &response) != SOAP_OK) return nullptr;
    const ns1__ClientVersion* result = response.GetClientVersionInfoResult;
    if (!result) return nullptr;
    if (!FromWire(result->LastUpdateTime, &cached.LastUpdateTime, TEXT_BOUND_DEFAULT) ||
        !FromWire(result->Version, &cached.Version, TEXT_BOUND_DEFAULT) ||
        !FromWire(result->UpdateInfo, &cached.UpdateInfo, TEXT_BOUND_NOTES) ||
        !FromWire(result->UpdateURL, &cached.UpdateURL, TEXT_BOUND_DEFAULT)) {
      cached = tagClientVersion{};
      return nullptr;
    }
    return &cached;
  } catch (...) {
    return nullptr;
  }
}

std::vector<tagAppVersion>* CUserServiceEngine::GetAllAppVersionInfo() {
  try {
    EngineCall call;
    if (!call.Ready()) return nullptr;
    _ns1__GetAllAppVersionInfo request;
    _ns1__GetAllAppVersionInfoResponse response;
    if (g_pUserWebService->GetAllAppVersionInfo(&request, &response) != SOAP_OK) return nullptr;
    if (!response.GetAllAppVersionInfoResult) return nullptr;

    const std::vector<ns1__AppVersion*>& items = response.GetAllAppVersionInfoResult->AppVersion;
    call.ReadLongList(items.size());
    std::vector<tagAppVersion> fresh;
    fresh.reserve(items.size());
    for (const ns1__AppVersion* item : items) {
      if (!item) continue;
      tagAppVersion record;
      if (!CopyAppVersion(*item, &record)) return nullptr;
      fresh.push_back(std::move(record));
    }
    g_pAppVersionArray->swap(fresh);
    return g_pAppVersionArray;
  } catch (...) {
    return nullptr;
  }
}

tagAppVersion* CUserServiceEngine::GetAppVersionInfo(int nGlobalID) {
  if (nGlobalID == 0) return nullptr;
  try {
    EngineCall call;
    if (!call.Ready()) return nullptr;
    tagAppVersion& cached = *g_pAppVersion;
    cached = tagAppVersion{};
    _ns1__GetAppVersionInfo request;
    request.nGlobalID = nGlobalID;
    _ns1__GetAppVersionInfoResponse response;
    if (g_pUserWebService->GetAppVersionInfo(&request, &response) != SOAP_OK) return nullptr;
    if (!response.GetAppVersionInfoResult) return nullptr;
    if (!CopyAppVersion(*response.GetAppVersionInfoResult, &cached)) {
      cached = tagAppVersion{};
      return nullptr;
    }
    return &cached;
  } catch (...) {
    return nullptr;
  }
}
