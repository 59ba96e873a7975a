/*
 * Turns the ini files into typed settings and writes edited proxy settings back. Text goes through
 * ReadIniString and numbers through ReadIniInt, while the proxy password also passes through the
 * protect and unprotect pair. The proxy section has two readers: ReadProxyConfig stops at the
 * first switch or value that rules a proxy out, and ReadProxyFields loads everything for editing.
 * WriteProxyChanges then needs both the loaded and the edited fields to find what changed. No
 * state is kept between calls, so each read asks the profile functions again.
 */
#include "common/AppConfig.h"

#include "platform/DataProtection.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <vector>

std::string GetProgramBaseName(std::string_view programPath) {
    const std::size_t slash = programPath.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    // Searched in the file name alone, so a dot in a folder does not count: "/opt/a.b/tool" gives
    // "tool". Only the last extension goes: "tool.v2.bin" gives "tool.v2".
    const std::size_t dot = name.find_last_of('.');
    // Linux programs mostly have no extension: then the whole file name is the base name.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

std::string GetAppConfigPath(std::string_view profileFolder, std::string_view programPath) {
    while (profileFolder.size() > 1 && profileFolder.back() == '/') profileFolder.remove_suffix(1);
    const std::string base = GetProgramBaseName(programPath);
    // A program path that ends in a slash has an empty base name and so ends here too. Callers
    // must check for the empty result before using it as a file.
    if (profileFolder.empty() || base.empty()) return {};
    std::string path(profileFolder);
    // The loop above leaves a lone "/" in place, which already ends in the separator; "/home/u//"
    // has become "/home/u" and needs one.
    if (path != "/") path += '/';
    path += base;
    path += '/';
    path += APPCONFIG_FILE_NAME;
    return path;
}

std::string GetAppConfigPath() { return GetAppConfigPath(GetUserProfileFolder(), GetProgramPath()); }

std::string ReadIniString(const std::string& file, const char* section, const char* key, const char* def) {
    // The return after the loop builds a std::string from def, which must not be null.
    if (def == nullptr) def = "";
    // The profile reader cuts a value to its buffer: grow until the value fits whole.
    for (DWORD size = 512; size <= (64u << 20); size *= 4) {
        std::vector<char> buffer(size);
        const DWORD n = GetPrivateProfileString(section, key, def, buffer.data(), size, file.c_str());
        // A count of size - 1 may mean a cut value, so it is read again with four times the room:
        // a value of exactly 511 bytes fills the first buffer and is accepted at 2,048. The last
        // size tried is 33,554,432; a value that fills even that one gives def.
        if (n < size - 1) return std::string(buffer.data(), n);
    }
    return def;
}

int ReadIniInt(const std::string& file, const char* section, const char* key, int def) {
    return static_cast<int>(GetPrivateProfileInt(section, key, def, file.c_str()));
}

std::string UnprotectProxyPassword(std::string_view stored) {
    if (stored.empty()) return {};
    std::string plain;
    if (UnprotectData(stored, &plain)) return plain;
    return std::string(stored);
}

bool ProtectProxyPassword(std::string_view password, std::string* stored) {
    if (stored == nullptr) return false;
    // An empty password skips encryption and is stored as empty text, which UnprotectProxyPassword
    // maps back to an empty password.
    if (password.empty()) {
        stored->clear();
        return true;
    }
    // Protected into a local first, so a failure leaves *stored as the caller had it.
    std::string hex;
    if (!ProtectData(password, &hex) || hex.empty()) return false;
    *stored = std::move(hex);
    return true;
}

const char* ProxyStatusText(ProxyStatus status) {
    switch (status) {
        case ProxyStatus::Off: return "proxy not enabled";
        case ProxyStatus::NoHost: return "proxy enabled without a host";
        case ProxyStatus::On: return "proxy in use";
        case ProxyStatus::HostTooLong: return "proxy host too long, proxy not used";
        case ProxyStatus::UserTooLong: return "proxy user too long, proxy not used";
        case ProxyStatus::PasswordTooLong: return "proxy password too long, proxy not used";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new status lacks its text.
    return "unknown proxy status";
}

ProxyConfig ReadProxyConfig(const std::string& iniPath) {
    ProxyConfig config;
    config.useProxy = ReadIniInt(iniPath, SECTION_PROXY, KEY_PROXY_USE);
    // The status is still Off from its initializer. A stored 2 ends here as well, though
    // ReadProxyFields would show the same value as switched on.
    if (config.useProxy != 1) return config;
    config.host = ReadIniString(iniPath, SECTION_PROXY, KEY_PROXY_HOST);
    if (config.host.empty()) {
        config.status = ProxyStatus::NoHost;
        return config;
    }
    config.port = ReadIniInt(iniPath, SECTION_PROXY, KEY_PROXY_PORT);
    config.checkUser = ReadIniInt(iniPath, SECTION_PROXY, KEY_PROXY_CHECK_USER);
    if (config.checkUser == 1) {
        config.user = ReadIniString(iniPath, SECTION_PROXY, KEY_PROXY_USER);
        config.storedPassword = ReadIniString(iniPath, SECTION_PROXY, KEY_PROXY_PASSWORD);
        config.password = UnprotectProxyPassword(config.storedPassword);
    }
    // The first value over its limit decides the status: a 19-byte host passes, a 20-byte one is
    // refused even if the user is too long as well. When the credentials were not read, user and
    // password are empty and pass. The password is measured in clear, not in its stored form.
    if (config.host.size() > PROXY_HOST_MAX)
        config.status = ProxyStatus::HostTooLong;
    else if (config.user.size() > PROXY_USER_MAX)
        config.status = ProxyStatus::UserTooLong;
    else if (config.password.size() > PROXY_PASSWORD_MAX)
        config.status = ProxyStatus::PasswordTooLong;
    else
        config.status = ProxyStatus::On;
    return config;
}

ProxyFields ReadProxyFields(const std::string& iniPath) {
    ProxyFields fields;
    fields.useProxy = ReadIniInt(iniPath, SECTION_PROXY, KEY_PROXY_USE) != 0;
    fields.host = ReadIniString(iniPath, SECTION_PROXY, KEY_PROXY_HOST);
    fields.port = static_cast<DWORD>(ReadIniInt(iniPath, SECTION_PROXY, KEY_PROXY_PORT));
    fields.checkUser = ReadIniInt(iniPath, SECTION_PROXY, KEY_PROXY_CHECK_USER) != 0;
    fields.user = ReadIniString(iniPath, SECTION_PROXY, KEY_PROXY_USER);
    fields.password = UnprotectProxyPassword(ReadIniString(iniPath, SECTION_PROXY, KEY_PROXY_PASSWORD));
    return fields;
}

bool WriteProxyChanges(const std::string& iniPath, const ProxyFields& loaded, const ProxyFields& edited) {
    if (loaded == edited) return true;
    bool ok = true;
    auto put = [&](const char* key, const std::string& value) {
        // A failed write is remembered but does not stop the later keys, so a false result can
        // leave some changes in the file.
        if (!WritePrivateProfileString(SECTION_PROXY, key, value.c_str(), iniPath.c_str())) ok = false;
    };
    if (loaded.useProxy != edited.useProxy) put(KEY_PROXY_USE, edited.useProxy ? "1" : "0");
    if (loaded.checkUser != edited.checkUser) put(KEY_PROXY_CHECK_USER, edited.checkUser ? "1" : "0");
    if (loaded.host != edited.host) put(KEY_PROXY_HOST, edited.host);
    if (loaded.port != edited.port) put(KEY_PROXY_PORT, std::to_string(edited.port));
    if (loaded.user != edited.user) put(KEY_PROXY_USER, edited.user);
    // Compared in clear, so a password stored unprotected keeps that form until the user edits it.
    if (loaded.password != edited.password) {
        std::string stored;
        if (ProtectProxyPassword(edited.password, &stored))
            put(KEY_PROXY_PASSWORD, stored);
        else
            ok = false;
    }
    return ok;
}

UpdateUrls ReadUpdateUrls(const std::string& serverListPath) {
    UpdateUrls urls;
    // Both keys default to empty text, so a missing file, section or key looks the same as an
    // empty value.
    urls.configVer = ReadIniString(serverListPath, SECTION_UPDATE_URL, KEY_CONFIG_VER);
    urls.appConfig = ReadIniString(serverListPath, SECTION_UPDATE_URL, KEY_APP_CONFIG);
    return urls;
}

std::string ReadAppConfigVersion(const std::string& versionFilePath) {
    return ReadIniString(versionFilePath, SECTION_VERSION, KEY_APP_CONFIG_VER);
}
