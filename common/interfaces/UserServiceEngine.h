#pragma once
// ProfileGateway's engine: the user's profile, the platform's service list and the version
// information of the user web service. Results point into the library's own cache: valid until
// the next call of the same kind or the library's unload; never freed by the caller.
//
// The records hold hall (GBK) text; every deliverable shares one compiler, run-time and heap.

#include "common/UnknownEx.h"

#include <cstdint>
#include <string>
#include <vector>

// {5356FA5A-28C3-4BF9-B86C-EEFFED0126B2}
inline constexpr GUID IID_IUserServiceEngine{
    0x5356FA5A, 0x28C3, 0x4BF9, {0xB8, 0x6C, 0xEE, 0xFF, 0xED, 0x01, 0x26, 0xB2}};
inline constexpr DWORD VER_IUserServiceEngine = 0x01010000;

// Name of the create function ProfileGateway exports.
inline constexpr char CREATE_USER_SERVICE_ENGINE[] = "CreateUserServiceEngine";

// Size of the buffer GetNewestUpdateTime is meant to be given: room for the service's time text
// and for the fixed failure text.
inline constexpr DWORD NEWEST_UPDATE_TIME_SIZE = 128;

// The user's profile.
struct tagUserInfo {
    std::string Account;
    std::string Sex;  // "0" undisclosed, "1" male, "2" female
    int Age = 0;
    std::string FaceName;
    std::string Email;
    std::string NickName;
    std::string QQ;
    std::string WorkPlace;
    std::string Quotation;
    std::int64_t LastUpdateDateTime = 0;  // seconds since 1970-01-01 UTC, sent back as read
    int Province = 24;
    int City = 311;
    int District = 2596;
    std::string ImageID;  // face picture id in decimal
};

// One entry of the platform's service list (numbers as decimal text).
struct tagServiceInfo {
    std::string LocalPath;
    std::string ServiceID;
    std::string BSAddress;
    std::string updateUrl;
    std::string BSHelp;
    std::string SimpleDesc;
    std::string CopyRight;
    std::string Version;
    std::string BBSUrl;
    std::string ShopUrl;
    std::string ID;
    std::string Name;
    std::string Level;  // 1 type, 2 kind, 3 service
    std::string ParentID;
    std::string OrderNum;
};

// The hall's newest release.
struct tagClientVersion {
    std::string LastUpdateTime;
    std::string Version;
    std::string UpdateInfo;
    std::string UpdateURL;
};

// One application's version bounds.
struct tagAppVersion {
    std::string LowestVersion;  // "0": no lower bound
    std::string LastestVersion;
    std::string VersionInfo;
    std::string UpdateURL;
    std::string LocalPath;
    std::string ServiceID;
};

struct IUserServiceEngine : public IUnknownEx {
    // The profile of account; null when the service gave none (or account is null).
    virtual tagUserInfo* QueryUserInfo(const char* account) = 0;
    // 0 when the service stored the profile; 1 otherwise, also when a text of info cannot be
    // sent as it stands (nothing is sent then).
    virtual int UpdateUserInfo(const tagUserInfo* info) = 0;
    virtual std::vector<tagServiceInfo>* QueryServiceInfoArray() = 0;
    // The service's newest update time as it sent it, or a fixed failure text. Writes at most
    // outSize bytes, its NUL included; a text that does not fit whole gives the empty text.
    virtual void GetNewestUpdateTime(char* out, DWORD outSize) = 0;
    virtual tagClientVersion* GetClientVersionInfo() = 0;
    virtual std::vector<tagAppVersion>* GetAllAppVersionInfo() = 0;
    // The bounds of the application with this global id; null for 0 (nothing is sent).
    virtual tagAppVersion* GetAppVersionInfo(int nGlobalID) = 0;

protected:
    ~IUserServiceEngine() = default;
};
