/*
 * Pins how the proxy settings, page addresses and update lists are read from ini files and how the
 * proxy part is written back. The path tests are pure string checks; the others write literal ini
 * text into a temporary folder, read it through the functions under test and compare fields or raw
 * bytes. Two readers are exercised: ReadProxyConfig, which yields what a connection may use, and
 * ReadProxyFields, which yields what a dialog shows. WriteProxyChanges takes a snapshot from the
 * second reader plus an edited copy and stores the differences, so the write tests read first,
 * then edit, then write.
 */
#include "common/AppConfig.h"

#include "common/tests/TempFolder.h"
#include "platform/DataProtection.h"
#include "platform/Module.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A leading dot, as in ".hidden", counts as part of the name, and with several dots only the text
// after the last one goes: "Velk.Client.bin" gives "Velk.Client". A path ending in a slash has no
// file name and gives the empty text.
TEST(AppConfigPath, BaseNameIsTheFileNameWithoutItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/velk/VelkClient", "VelkClient"},
        {"/opt/velk/VelkClient.exe", "VelkClient"},
        {"/opt/v.1/VelkClient", "VelkClient"},  // a dot in a folder is not an extension
        {"/opt/velk/Velk.Client.bin", "Velk.Client"},
        {"/opt/velk/.hidden", ".hidden"},
        {"VelkClient", "VelkClient"},
        {"/opt/velk/", ""},
        {"", ""},
    };
    for (const auto& [path, base] : cases) EXPECT_EQ(GetProgramBaseName(path), base) << path;
}

// One slash joins folder and name whether or not the profile folder ends in one. If either part is
// empty the whole path is empty, so no path is formed at the root or without a program folder.
TEST(AppConfigPath, FormedFromProfileFolderAndBaseName) {
    EXPECT_EQ(GetAppConfigPath("/home/u", "/opt/velk/VelkClient"), "/home/u/VelkClient/AppConfig.ini");
    EXPECT_EQ(GetAppConfigPath("/home/u/", "/opt/velk/VelkClient.exe"), "/home/u/VelkClient/AppConfig.ini");
    EXPECT_EQ(GetAppConfigPath("", "/opt/velk/VelkClient"), "");
    EXPECT_EQ(GetAppConfigPath("/home/u", "/opt/velk/"), "");
    // The form without arguments is compared with a path built from live values, so the check does
    // not depend on the account or binary running it.
    EXPECT_EQ(GetAppConfigPath(), GetUserProfileFolder() + "/" + GetProgramBaseName(GetProgramPath()) + "/AppConfig.ini");
}

// GoogleTest builds a new fixture for each test, so no test sees settings that another one wrote.
class AppConfigFile : public ::testing::Test {
protected:
    // Returns the path so that a write can stand directly inside a read call. Tests call it
    // repeatedly and rely on the new text replacing the old.
    std::string Write(const std::string& text) {
        WriteFileBytes(m_path, text);
        return m_path;
    }
    // Uses EXPECT_TRUE because GoogleTest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a string.
    std::string Protect(const std::string& password) {
        std::string stored;
        EXPECT_TRUE(ProtectProxyPassword(password, &stored));
        return stored;
    }

    // Must stay declared before m_path, whose initializer uses it; members are initialized in
    // declaration order.
    TempFolder m_folder;
    std::string m_path = m_folder / "AppConfig.ini";
};

TEST_F(AppConfigFile, ProxyChainReadsOnlyWhatTheSwitchesAllow) {
    struct Case {
        const char* ini;
        ProxyStatus status;
        const char* host;
        int port;
        const char* user;
        const char* password;
    };
    // Off and NoHost leave the remaining fields empty even when the file fills them, and user and
    // password come through only with IsCheckUser=1. A switch of 2 counts as off here. Section and
    // key names match in any letter case, and a missing port reads as 0 without turning the proxy
    // off.
    const Case cases[] = {
        {"[PROXY]\nIsUseProxy=0\nHOST=h\nPORT=80\nIsCheckUser=1\nUID=u\nPSW=p\n", ProxyStatus::Off, "", 0, "", ""},
        {"[PROXY]\nIsUseProxy=2\nHOST=h\nPORT=80\n", ProxyStatus::Off, "", 0, "", ""},
        {"[PROXY]\nIsUseProxy=1\nHOST=\nPORT=80\nIsCheckUser=1\nUID=u\nPSW=p\n", ProxyStatus::NoHost, "", 0, "", ""},
        {"[PROXY]\nIsUseProxy=1\nHOST=proxy.lan\nPORT=3128\nIsCheckUser=0\nUID=u\nPSW=p\n", ProxyStatus::On, "proxy.lan", 3128, "", ""},
        {"[PROXY]\nIsUseProxy=1\nHOST=127.0.0.1\nPORT=8080\nIsCheckUser=1\nUID=alice\nPSW=plain\n", ProxyStatus::On, "127.0.0.1", 8080, "alice", "plain"},
        {"[proxy]\nisuseproxy=1\nhost=h\n", ProxyStatus::On, "h", 0, "", ""},
        {"", ProxyStatus::Off, "", 0, "", ""},
    };
    // The trace prints the ini text of the failing case, since the checks below look alike for
    // every row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        const ProxyConfig config = ReadProxyConfig(Write(c.ini));
        EXPECT_EQ(config.status, c.status) << ProxyStatusText(config.status);
        EXPECT_EQ(config.UseProxy(), c.status == ProxyStatus::On);
        EXPECT_EQ(config.host, c.host);
        EXPECT_EQ(config.port, c.port);
        EXPECT_EQ(config.user, c.user);
        EXPECT_EQ(config.password, c.password);
    }
    EXPECT_EQ(ReadProxyConfig(m_folder / "missing.ini").status, ProxyStatus::Off);
}

// A value past its limit gets its own status instead of being shortened, because a cut host or
// password would be a different one. Hosts of 19 characters pass and 25 are refused; for user and
// password 49 pass and 50 are refused.
TEST_F(AppConfigFile, OverLongValuesAreRefusedNotCut) {
    const std::string host25(25, 'h');
    ProxyConfig config = ReadProxyConfig(Write("[PROXY]\nIsUseProxy=1\nHOST=" + host25 + "\nPORT=1\n"));
    EXPECT_EQ(config.status, ProxyStatus::HostTooLong);
    EXPECT_FALSE(config.UseProxy());
    EXPECT_EQ(config.host, host25);  // kept whole for a caller that writes it back

    config = ReadProxyConfig(Write("[PROXY]\nIsUseProxy=1\nHOST=" + std::string(19, 'h') + "\n"));
    EXPECT_EQ(config.status, ProxyStatus::On);

    const std::string base = "[PROXY]\nIsUseProxy=1\nHOST=h\nIsCheckUser=1\n";
    EXPECT_EQ(ReadProxyConfig(Write(base + "UID=" + std::string(49, 'u') + "\nPSW=p\n")).status, ProxyStatus::On);
    EXPECT_EQ(ReadProxyConfig(Write(base + "UID=" + std::string(50, 'u') + "\nPSW=p\n")).status, ProxyStatus::UserTooLong);
    // The limit is on the clear password, not on its much longer stored form.
    config = ReadProxyConfig(Write(base + "UID=u\nPSW=" + Protect(std::string(49, 'p')) + "\n"));
    EXPECT_EQ(config.status, ProxyStatus::On);
    EXPECT_EQ(config.password, std::string(49, 'p'));
    EXPECT_EQ(ReadProxyConfig(Write(base + "UID=u\nPSW=" + Protect(std::string(50, 'p')) + "\n")).status,
              ProxyStatus::PasswordTooLong);
}

TEST_F(AppConfigFile, ProtectedPasswordReadsBackAndPlainTextStillWorks) {
    const std::string stored = Protect("s3cret");
    EXPECT_NE(stored, "s3cret");
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    // The stored form consists of hex digits alone, so it fits on one ini line without any
    // escaping.
    EXPECT_EQ(stored.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos);
    EXPECT_EQ(UnprotectProxyPassword(stored), "s3cret");
    // Text that is not a protected form comes back unchanged, which keeps hand-written passwords
    // working. Looking like hex is not enough to be taken for protected, as the next check shows.
    EXPECT_EQ(UnprotectProxyPassword("s3cret"), "s3cret");
    EXPECT_EQ(UnprotectProxyPassword("abcdef0123"), "abcdef0123");  // hex that is no protected form
    EXPECT_EQ(Protect(""), "");

    const ProxyConfig config = ReadProxyConfig(Write("[PROXY]\nIsUseProxy=1\nHOST=h\nIsCheckUser=1\nUID=u\nPSW=" + stored + "\n"));
    EXPECT_EQ(config.password, "s3cret");
    // The config carries both forms: the clear password for use and the text exactly as the file
    // holds it.
    EXPECT_EQ(config.storedPassword, stored);
}

TEST_F(AppConfigFile, DialogConfirmWithoutChangesLeavesTheFileByteForByte) {
    // The odd spellings are deliberate: spaces around the equals sign, CRLF line ends, a comment,
    // a switch of 2 and a port of 0080. Rewriting the port from its parsed value 80 would already
    // change the bytes.
    const std::string text = "; settings\r\n[PROXY]\r\nIsUseProxy = 2\r\nHOST=Proxy.Lan\r\nPORT=0080\r\nUID=bob\r\nPSW=plain\r\n";
    Write(text);
    const ProxyFields loaded = ReadProxyFields(m_path);
    EXPECT_TRUE(loaded.useProxy);  // 2 shows the box checked
    EXPECT_EQ(loaded.host, "Proxy.Lan");
    EXPECT_EQ(loaded.port, 80u);
    // IsCheckUser is absent and reads as unchecked, yet user and password are still loaded; unlike
    // ReadProxyConfig, this reader does not hide values behind the switches.
    EXPECT_FALSE(loaded.checkUser);
    EXPECT_EQ(loaded.user, "bob");
    EXPECT_EQ(loaded.password, "plain");
    EXPECT_TRUE(WriteProxyChanges(m_path, loaded, loaded));
    EXPECT_EQ(ReadFileBytes(m_path), text);
}

TEST_F(AppConfigFile, DialogWritesOnlyTheKeysThatChanged) {
    Write("[PROXY]\nIsUseProxy=2\nHOST=proxy.lan\nPORT=8080\nIsCheckUser=1\nUID=bob\nPSW=plain\n[PLAZA]\nHOME=http://127.0.0.1/\n");
    const ProxyFields loaded = ReadProxyFields(m_path);

    // The edited copy starts from the loaded snapshot, so the one field assigned next is the sole
    // difference.
    ProxyFields edited = loaded;
    edited.host = "PROXY.lan";  // a change of letter case is a change
    ASSERT_TRUE(WriteProxyChanges(m_path, loaded, edited));
    EXPECT_EQ(ReadIniString(m_path, "PROXY", "HOST"), "PROXY.lan");
    EXPECT_EQ(ReadIniString(m_path, "PROXY", "IsUseProxy"), "2");  // untouched switch keeps its text
    EXPECT_EQ(ReadIniString(m_path, "PROXY", "PSW"), "plain");      // untouched password keeps its form

    // Read again after each write, so that the snapshot compared against matches what the file now
    // holds.
    const ProxyFields second = ReadProxyFields(m_path);
    edited = second;
    edited.useProxy = false;
    ASSERT_TRUE(WriteProxyChanges(m_path, second, edited));
    EXPECT_EQ(ReadIniString(m_path, "PROXY", "IsUseProxy"), "0");
    // Switching the proxy off keeps host and user in the file, ready for being switched on again.
    EXPECT_EQ(ReadIniString(m_path, "PROXY", "HOST"), "PROXY.lan");
    EXPECT_EQ(ReadIniString(m_path, "PROXY", "UID"), "bob");
    EXPECT_EQ(ReadIniString(m_path, "PLAZA", "HOME"), "http://127.0.0.1/");

    const ProxyFields third = ReadProxyFields(m_path);
    edited = third;
    edited.password = "typed pass";
    edited.port = 3128;
    edited.checkUser = false;
    ASSERT_TRUE(WriteProxyChanges(m_path, third, edited));
    const std::string stored = ReadIniString(m_path, "PROXY", "PSW");
    EXPECT_EQ(stored.find("typed"), std::string::npos);
    // Comparing the whole struct also proves that the protected password reads back as the text
    // that was typed.
    EXPECT_EQ(ReadProxyFields(m_path), edited);
    EXPECT_EQ(ReadIniString(m_path, "PROXY", "IsCheckUser"), "0");
    EXPECT_EQ(ReadIniString(m_path, "PROXY", "PORT"), "3128");
}

TEST_F(AppConfigFile, DialogOnAMissingFileShowsEmptyAndCreatesItOnChange) {
    const std::string path = m_folder / "VelkClient/AppConfig.ini";
    const ProxyFields loaded = ReadProxyFields(path);
    EXPECT_EQ(loaded, ProxyFields{});
    ProxyFields edited = loaded;
    edited.useProxy = true;
    edited.host = "127.0.0.1";
    // The test makes the folder itself, after the read has shown that a missing folder simply
    // yields default fields.
    MakeFolders(m_folder / "VelkClient");
    ASSERT_TRUE(WriteProxyChanges(path, loaded, edited));
    EXPECT_EQ(ReadProxyConfig(path).status, ProxyStatus::On);
}

TEST_F(AppConfigFile, UnreadableFileReadsEmptyAndAWriteFailsWithoutHarm) {
    // A folder where the file should be: it cannot be read, so the write must not replace it.
    const std::string path = m_folder / "blocked.ini";
    MakeFolders(path);
    // The file inside keeps the folder from being empty and serves as the witness that the failed
    // write left it alone.
    WriteFileBytes(path + "/inside", "kept");
    const ProxyFields loaded = ReadProxyFields(path);
    EXPECT_EQ(loaded, ProxyFields{});
    EXPECT_EQ(ReadProxyConfig(path).status, ProxyStatus::Off);
    ProxyFields edited = loaded;
    edited.host = "h";
    EXPECT_FALSE(WriteProxyChanges(path, loaded, edited));
    EXPECT_EQ(ReadFileBytes(path + "/inside"), "kept");
}

TEST_F(AppConfigFile, ValuesAreReadWholeAndMissingOnesAreEmpty) {
    // The value is 3017 characters long, 17 for the address and 3000 of padding, so a reader with
    // a small fixed buffer would cut it.
    const std::string longUrl = "http://127.0.0.1/" + std::string(3000, 'p');
    Write("[PLAZA]\nHOME=" + longUrl + "\nShop=http://127.0.0.1/shop\n[REGISTER]\nREGISTER_USER=http://127.0.0.1/reg\n");
    EXPECT_EQ(ReadIniString(m_path, SECTION_PLAZA, KEY_PLAZA_HOME), longUrl);
    EXPECT_EQ(ReadIniString(m_path, SECTION_PLAZA, KEY_PLAZA_SHOP), "http://127.0.0.1/shop");
    EXPECT_EQ(ReadIniString(m_path, SECTION_PLAZA, KEY_PLAZA_HELP), "");
    EXPECT_EQ(ReadIniString(m_path, SECTION_REGISTER, KEY_REGISTER_USER), "http://127.0.0.1/reg");
    EXPECT_EQ(ReadIniInt(m_path, SECTION_PROXY, KEY_PROXY_PORT), 0);
    EXPECT_EQ(ReadIniString(m_folder / "missing.ini", SECTION_PLAZA, KEY_PLAZA_HOME), "");
}

TEST_F(AppConfigFile, MalformedFileReadsWhatItCanAndKeepsTheRestOnWrite) {
    // Holds a line before any section, an unclosed header, a line without an equals sign, an empty
    // key and control bytes. The valid [PROXY] section must still be found after the broken
    // header.
    Write("garbage without section\n[PROXY\nnot a key line\n[PROXY]\n=novalue\nIsUseProxy=1\nHOST=h\n\x01\x02\n[Other]\nkeep=me\n");
    const ProxyFields loaded = ReadProxyFields(m_path);
    EXPECT_TRUE(loaded.useProxy);
    EXPECT_EQ(loaded.host, "h");
    ProxyFields edited = loaded;
    // PORT does not exist in the file yet, so the write has to add a key to [PROXY] without
    // disturbing [Other] behind it.
    edited.port = 81;
    ASSERT_TRUE(WriteProxyChanges(m_path, loaded, edited));
    EXPECT_EQ(ReadIniString(m_path, "Other", "keep"), "me");
    EXPECT_EQ(ReadIniInt(m_path, "PROXY", "PORT"), 81);
    EXPECT_EQ(ReadIniString(m_path, "PROXY", "HOST"), "h");
}

TEST_F(AppConfigFile, ServerListAndVersionFile) {
    const std::string list = m_folder / "serverlist.ini";
    WriteFileBytes(list, "[UpdateURL]\nconfigVer=http://127.0.0.1/cfg/ver.ini\nappConfig=http://127.0.0.1/cfg/AppConfig.ini\n");
    const UpdateUrls urls = ReadUpdateUrls(list);
    EXPECT_EQ(urls.configVer, "http://127.0.0.1/cfg/ver.ini");
    EXPECT_EQ(urls.appConfig, "http://127.0.0.1/cfg/AppConfig.ini");
    EXPECT_EQ(ReadUpdateUrls(m_folder / "none.ini").configVer, "");

    const std::string ver = m_folder / "ver.ini";
    WriteFileBytes(ver, "[version]\nAppConfigVer=0123456789abcdef0123456789ABCDEF\n");
    // The digits mix lower and upper case on purpose; a caller comparing versions has to allow for
    // that itself.
    EXPECT_EQ(ReadAppConfigVersion(ver), "0123456789abcdef0123456789ABCDEF");  // as stored, no case folding
    // With the section present but the key gone, the version is empty, not an error.
    WriteFileBytes(ver, "[version]\n");
    EXPECT_EQ(ReadAppConfigVersion(ver), "");
}

}  // namespace
