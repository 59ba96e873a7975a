/*
 * CInstallerTrust is checked here without any download: first the signature check itself, on files
 * and keys made on the spot, and then the choice of the public key file. That choice comes from a
 * static setting or from serverlist.ini in a given folder.
 */
#include "DownloadTestSupport.h"

#include "hall/download/InstallerTrust.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each flag spoils one thing, and each failing case sets just one, so a wrong result points to its
// cause.
struct TrustCase {
    const char* what;
    bool tamperFile;
    bool otherKey;
    bool emptySignature;
    bool garbageSignature;
    bool missingKey;
    bool expected;
};

TEST(InstallerTrust, OnlyAGoodSignatureOfTheWholeFileByThePlatformKeyVerifies) {
    const TrustCase cases[] = {
        {"good", false, false, false, false, false, true},
        {"file changed after signing", true, false, false, false, false, false},
        {"signed by another key", false, true, false, false, false, false},
        {"empty signature", false, false, true, false, false, false},
        {"garbage signature", false, false, false, true, false, false},
        {"public key file missing", false, false, false, false, true, false},
    };
    TestSigningKey platformKey;
    TestSigningKey otherKey;
    const std::string file = HomeDir() + "/trust/setup.bin";
    // The spoiled file differs only by a byte added after these 100000, so a check that stopped
    // early would miss it.
    const std::string body(100000, 'x');
    for (const TrustCase& c : cases) {
        // The file is written anew in each round, which undoes the change made by an earlier case.
        WriteFileBytes(file, body);
        // Signing comes before the file is changed, so the signature belongs to the original
        // bytes.
        std::string signature = (c.otherKey ? otherKey : platformKey).Sign(body);
        if (c.emptySignature) signature.clear();
        // 72 is the usual upper length of a P-256 signature and 0x30 is the byte such a signature
        // starts with, but the rest does not decode.
        if (c.garbageSignature) signature = std::string(72, '\x30');
        if (c.tamperFile) WriteFileBytes(file, body + "!");
        const std::string key = c.missingKey ? HomeDir() + "/trust/none.pem" : platformKey.PublicKeyFile();
        std::string error;
        EXPECT_EQ(CInstallerTrust::VerifyFile(file, signature, key, &error), c.expected) << c.what;
        // An error text must be present exactly when the check fails.
        EXPECT_EQ(error.empty(), c.expected) << c.what << ": " << error;
    }
}

TEST(InstallerTrust, KeyFileDefaultsBesideTheProgramAndCanBeSet) {
    EXPECT_NE(CInstallerTrust::GetPublicKeyFile().find("Res/InstallerKey.pem"), std::string::npos);
    CInstallerTrust::SetPublicKeyFile("/tmp/other.pem");
    EXPECT_EQ(CInstallerTrust::GetPublicKeyFile(), "/tmp/other.pem");
    // The setting is static and outlasts this test, so it is cleared for the ones that follow.
    CInstallerTrust::SetPublicKeyFile("");
}

TEST(InstallerTrust, KeyFileIsADeploymentSettingOfServerListIni) {
    const std::string work = MakeTempFolder("trust_setting");
    struct Case {
        // A missing file, section or value leads to the default key. A relative path is joined to
        // the folder, an absolute one is taken as it stands, and the case of section and key names
        // does not matter.
        const char* serverList;  // null: no file
        std::string expected;
    } cases[] = {
        {nullptr, work + "/Res/InstallerKey.pem"},
        {"[UpdateURL]\nconfigVer=\n", work + "/Res/InstallerKey.pem"},
        {"[Installer]\nTrustKey=\n", work + "/Res/InstallerKey.pem"},
        {"[Installer]\nTrustKey=Res/Platform.pem\n", work + "/Res/Platform.pem"},
        {"[installer]\ntrustkey=/etc/velk/platform.pem\n", "/etc/velk/platform.pem"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(work + "/serverlist.ini");
        if (c.serverList != nullptr) WriteFileBytes(work + "/serverlist.ini", c.serverList);
        EXPECT_EQ(CInstallerTrust::ReadPublicKeySetting(work), c.expected) << (c.serverList ? c.serverList : "no file");
        // A folder given with a closing slash must lead to the same path, without a doubled slash.
        EXPECT_EQ(CInstallerTrust::ReadPublicKeySetting(work + "/"), c.expected);
    }
}

}  // namespace
