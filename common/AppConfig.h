#pragma once
// The per-user AppConfig.ini, the installed "serverlist.ini" and the configuration-version file.
//
// AppConfig.ini lies at "<HOME>/<program base name>/AppConfig.ini"; the gateways run inside the
// hall and form the same path. Values are read whole: a value that does not fit where a caller
// keeps it is refused, never cut into a different value.

#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <string_view>

// Sections and keys of AppConfig.ini.
inline constexpr char APPCONFIG_FILE_NAME[] = "AppConfig.ini";
inline constexpr char SECTION_PLAZA[] = "PLAZA";
inline constexpr char KEY_PLAZA_HOME[] = "HOME";        // text: home page, tab 1
inline constexpr char KEY_PLAZA_SHOP[] = "Shop";        // text: tab 2
inline constexpr char KEY_PLAZA_BBS[] = "BBS";          // text: tab 3
inline constexpr char KEY_PLAZA_LIBRARY[] = "Library";  // text: tab 4
inline constexpr char KEY_PLAZA_FENWOLD[] = "Fenwold";  // text: tab 5
inline constexpr char KEY_PLAZA_HELP[] = "Help";        // text: tab 6
inline constexpr char KEY_PLAZA_ABOUT[] = "About";      // text: link of the about box
inline constexpr char KEY_PLAZA_RIGHT[] = "Right";      // text: page of the user-rights view
inline constexpr char SECTION_REGISTER[] = "REGISTER";
inline constexpr char KEY_REGISTER_USER[] = "REGISTER_USER";                    // text
inline constexpr char KEY_REGISTER_USER_PASSWORD[] = "REGISTER_USER_PASSWORD";  // text
inline constexpr char SECTION_PROXY[] = "PROXY";
inline constexpr char KEY_PROXY_USE[] = "IsUseProxy";         // integer: 1 = use a proxy
inline constexpr char KEY_PROXY_HOST[] = "HOST";              // text
inline constexpr char KEY_PROXY_PORT[] = "PORT";              // integer
inline constexpr char KEY_PROXY_CHECK_USER[] = "IsCheckUser"; // integer: 1 = user and password
inline constexpr char KEY_PROXY_USER[] = "UID";               // text
inline constexpr char KEY_PROXY_PASSWORD[] = "PSW";           // text: protected form, hex
inline constexpr char SECTION_CLIENT_SERVICE[] = "ClientService";  // name=URL lines
inline constexpr char SECTION_USER_SERVICE[] = "UserService";      // name=URL lines

// "serverlist.ini", beside the program.
inline constexpr char SERVERLIST_FILE_NAME[] = "serverlist.ini";
inline constexpr char SECTION_UPDATE_URL[] = "UpdateURL";
inline constexpr char KEY_CONFIG_VER[] = "configVer";
inline constexpr char KEY_APP_CONFIG[] = "appConfig";
// The public key that downloaded installers must be signed with: a path, relative to the
// program's folder unless absolute; empty or missing: Res/InstallerKey.pem.
inline constexpr char SECTION_INSTALLER[] = "Installer";
inline constexpr char KEY_INSTALLER_TRUST_KEY[] = "TrustKey";
// The configuration-version file.
inline constexpr char SECTION_VERSION[] = "version";
inline constexpr char KEY_APP_CONFIG_VER[] = "AppConfigVer";

// Longest proxy values the readers of the chain keep (their buffers hold one byte more).
inline constexpr std::size_t PROXY_HOST_MAX = 19;
inline constexpr std::size_t PROXY_USER_MAX = 49;
inline constexpr std::size_t PROXY_PASSWORD_MAX = 49;

// The program file name without its extension: "VelkClient" for ".../VelkClient" and for
// ".../VelkClient.exe". A leading dot is part of the name.
std::string GetProgramBaseName(std::string_view programPath);
// "<profileFolder>/<base name of programPath>/AppConfig.ini"; empty when either part is empty.
std::string GetAppConfigPath(std::string_view profileFolder, std::string_view programPath);
// The path for the running program and the user's profile folder.
std::string GetAppConfigPath();

// A text value whole (no length limit); def when the key or the file is missing.
std::string ReadIniString(const std::string& file, const char* section, const char* key, const char* def = "");
// An integer value; def when missing.
int ReadIniInt(const std::string& file, const char* section, const char* key, int def = 0);

// The clear proxy password from the stored PSW text; a text that does not unprotect is the
// password as it stands (a password stored in clear keeps working).
std::string UnprotectProxyPassword(std::string_view stored);
// The stored form of a password (hex of the protected bytes; empty for an empty password).
// False when it could not be protected: the clear text is never the stored form.
bool ProtectProxyPassword(std::string_view password, std::string* stored);

// What the chain read of [PROXY] found.
enum class ProxyStatus {
    Off,              // IsUseProxy is not 1
    NoHost,           // IsUseProxy 1 but HOST empty: no proxy
    On,               // use host and port (and user and password when checkUser)
    HostTooLong,      // HOST longer than PROXY_HOST_MAX: no proxy
    UserTooLong,      // UID longer than PROXY_USER_MAX: no proxy
    PasswordTooLong,  // the clear password longer than PROXY_PASSWORD_MAX: no proxy
};

// Short English text of a status, for log lines.
const char* ProxyStatusText(ProxyStatus status);

// [PROXY] read in the chain: IsUseProxy; only when it is 1, HOST; only when HOST is not empty,
// PORT and IsCheckUser; only when IsCheckUser is 1, UID and PSW. Keys not read stay empty or 0.
// Values are kept whole even when refused, so a caller that writes them back loses nothing.
struct ProxyConfig {
    ProxyStatus status = ProxyStatus::Off;
    int useProxy = 0;    // IsUseProxy as stored
    std::string host;
    int port = 0;
    int checkUser = 0;   // IsCheckUser as stored
    std::string user;
    std::string password;        // clear
    std::string storedPassword;  // PSW as stored

    // A proxy is to be used: IsUseProxy 1, a HOST, and every value within its limit.
    bool UseProxy() const { return status == ProxyStatus::On; }
    // The proxy wants a user and password (only meaningful when UseProxy()).
    bool UseCredentials() const { return checkUser == 1; }
};
ProxyConfig ReadProxyConfig(const std::string& iniPath);

// The proxy settings dialog's values: every key read, whatever the switches say.
struct ProxyFields {
    bool useProxy = false;   // IsUseProxy not 0
    std::string host;
    DWORD port = 0;
    bool checkUser = false;  // IsCheckUser not 0
    std::string user;
    std::string password;    // clear

    friend bool operator==(const ProxyFields&, const ProxyFields&) = default;
};
ProxyFields ReadProxyFields(const std::string& iniPath);
// Writes the keys whose value differs between loaded and edited, and only those, in the order
// IsUseProxy, IsCheckUser, HOST, PORT, UID, PSW (switches as "0"/"1", the password in its
// protected form). Nothing is written when nothing changed. False when a write failed or the
// password could not be protected (PSW is then left as it was).
bool WriteProxyChanges(const std::string& iniPath, const ProxyFields& loaded, const ProxyFields& edited);

// [UpdateURL] of "serverlist.ini".
struct UpdateUrls {
    std::string configVer;  // empty: no refresh
    std::string appConfig;
};
UpdateUrls ReadUpdateUrls(const std::string& serverListPath);
// [version] AppConfigVer of a configuration-version file; empty when missing.
std::string ReadAppConfigVersion(const std::string& versionFilePath);
