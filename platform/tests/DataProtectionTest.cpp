/*
 * Tests encryption of short texts into hex with a key kept in a file under the user's config
 * folder. The fixture points XDG_CONFIG_HOME at a temporary folder, and the first ProtectData call
 * there creates the key that later calls reuse. The tests then damage the text, or move, replace
 * or expose the key file, and expect a refusal. Steps within a test depend on order, since the
 * original key has to be back before the old text can be read again.
 */
#include "platform/DataProtection.h"
#include "platform/Paths.h"
#include "TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own config folder, so its own key.
class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the change, so TearDown can put it back even after a failed assertion.
        saved = GetEnvironmentVariable("XDG_CONFIG_HOME");
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        keyFile = folder.File("velk/protect.key");
    }
    void TearDown() override { setenv("XDG_CONFIG_HOME", saved.c_str(), 1); }

    TestFolder folder;
    std::string saved, keyFile;
};

TEST_F(DataProtectionTest, RoundTripWithFreshNonces)
{
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    // Covers empty text, multi-byte text, each byte value including NUL, and a long input.
    for (const std::string& plain : {std::string(), std::string("代理密码 proxy"), binary, std::string(100000, 'p')}) {
        std::string hex, back;
        ASSERT_TRUE(ProtectData(plain, &hex));
        // One version byte, a 12-byte nonce, the ciphertext and a 16-byte tag, at two digits a
        // byte. Empty text therefore gives 58 digits and "secret" gives 70.
        EXPECT_EQ(hex.size(), (1 + 12 + plain.size() + 16) * 2);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(hex.substr(0, 2), "01");
        ASSERT_TRUE(UnprotectData(hex, &back));
        EXPECT_EQ(back, plain);
    }
    std::string a, b;
    ASSERT_TRUE(ProtectData("same", &a));
    ASSERT_TRUE(ProtectData("same", &b));
    // Equal inputs must differ in output, because each call draws a new nonce.
    EXPECT_NE(a, b);

    struct stat st{};
    ASSERT_EQ(stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(stat(folder.File("velk").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DataProtectionTest, RefusesWhatItDidNotMake)
{
    std::string hex;
    ASSERT_TRUE(ProtectData("secret", &hex));
    std::string out = "untouched";
    // Swaps one digit for another valid one, so the text is still well-formed hex and must be
    // refused for its content. For "secret" the digits are: version 0-1, nonce 2-25, ciphertext
    // 26-37, tag 38-69.
    auto flip = [&](size_t at) {
        std::string t = hex;
        t[at] = t[at] == '0' ? '1' : '0';
        return t;
    };
    const std::string bad[] = {
        "",
        "secret",                       // a password kept in plain text
        hex.substr(0, hex.size() - 1),  // odd length
        hex.substr(0, 56),              // shorter than version, nonce and tag
        hex.substr(0, hex.size() - 2),  // tag cut
        flip(0),                        // version
        flip(5),                        // nonce
        flip(30),                       // ciphertext
        flip(hex.size() - 1),           // tag
        hex + "00",
        "zz" + hex.substr(2),
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(UnprotectData(text, &out));
        // A refusal must leave the caller's string alone, not clear it or hand out partly
        // decrypted bytes.
        EXPECT_EQ(out, "untouched");
    }
    std::string upper = hex;
    for (char& c : upper)
        c = static_cast<char>(toupper(c));
    // Output is lower case, but upper-case digits are accepted on input.
    EXPECT_TRUE(UnprotectData(upper, &out));
    EXPECT_EQ(out, "secret");
}

TEST_F(DataProtectionTest, AnotherKeyCannotRead)
{
    std::string hex;
    ASSERT_TRUE(ProtectData("secret", &hex));
    std::filesystem::rename(keyFile, keyFile + ".old");
    std::string out;
    EXPECT_FALSE(UnprotectData(hex, &out));  // no key: none is made for reading
    EXPECT_FALSE(std::filesystem::exists(keyFile));
    std::string other;
    ASSERT_TRUE(ProtectData("x", &other));  // makes a new key
    // A key file exists again, but the tag does not match under the new key.
    EXPECT_FALSE(UnprotectData(hex, &out));
    std::filesystem::rename(keyFile + ".old", keyFile);
    EXPECT_TRUE(UnprotectData(hex, &out));
    EXPECT_EQ(out, "secret");
}

TEST_F(DataProtectionTest, KeyFileOthersCanReachIsRefused)
{
    std::string hex, out;
    ASSERT_TRUE(ProtectData("secret", &hex));
    chmod(keyFile.c_str(), 0644);
    EXPECT_FALSE(UnprotectData(hex, &out));
    // Writing is refused too, and no new key replaces the exposed one. The checks below go on
    // using hex, so this failed call must not change it.
    EXPECT_FALSE(ProtectData("more", &hex));
    chmod(keyFile.c_str(), 0600);
    ASSERT_TRUE(UnprotectData(hex, &out));

    // A link in place of the key file is not followed.
    std::filesystem::rename(keyFile, folder.File("real.key"));
    std::filesystem::create_symlink(folder.File("real.key"), keyFile);
    // The target is the right key with the right mode, so only the link itself can cause the
    // refusal.
    EXPECT_FALSE(UnprotectData(hex, &out));
    std::filesystem::remove(keyFile);
    std::filesystem::rename(folder.File("real.key"), keyFile);

    if (geteuid() == 0) {
        ASSERT_EQ(chown(keyFile.c_str(), 65534, 65534), 0);  // another user's file
        EXPECT_FALSE(UnprotectData(hex, &out));
        ASSERT_EQ(chown(keyFile.c_str(), 0, 0), 0);
    }
    TestFolder::Write(keyFile, "short");
    // With the mode right, the refusal comes from the length: 5 bytes instead of 32.
    chmod(keyFile.c_str(), 0600);
    EXPECT_FALSE(UnprotectData(hex, &out));
}

}  // namespace
