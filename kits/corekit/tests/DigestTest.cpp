/*
 * Checks the two password helpers from outside, through their fixed-size output buffers. The
 * digest test compares against known MD5 values; the storage tests send passwords through
 * EncryptData and CrevasseData and then feed in texts that must be refused. Buffers are often
 * filled with old content first, so that an output left untouched cannot pass for a correct one.
 */
#include "kits/corekit/MD5Encrypt.h"
#include "kits/corekit/XOREncrypt.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

// The 80-digit text is longer than MD5's 64-byte block, so it also covers a digest over several
// blocks.
TEST(MD5Encrypt, KnownDigests) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // The hall's texts are GBK bytes: the digest is of those bytes.
        {"密码", "d2293e30f0c964c5f6242486aa8a483c"},
    };
    for (const Case& c : cases) {
        char out[33];
        // With no zero bytes left in the buffer, the comparison depends on the terminator that
        // EncryptData writes.
        std::memset(out, 'x', sizeof out);
        CMD5Encrypt::EncryptData(c.text, out);
        EXPECT_STREQ(out, c.digest) << c.text;
    }
    char out[33];
    CMD5Encrypt::EncryptData(nullptr, out);
    EXPECT_STREQ(out, "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(XOREncrypt, RoundTripAndStoredForm) {
    // 41 characters, the limit: the stored form takes 2 * (1 + 12 + 41 + 16) = 140 hex digits,
    // well inside the 256-byte buffer.
    const std::string longest(CXOREncrypt::kMaxPasswordLength, 'Z');
    const std::string passwords[] = {"", "a", "secret123", "deadbeef42", "p@ss w0rd!\"'\\", "密码口令", longest};
    for (const std::string& password : passwords) {
        char stored[CXOREncrypt::kStoredBufferSize];
        ASSERT_TRUE(CXOREncrypt::EncryptData(password.c_str(), stored, sizeof stored)) << password;
        const std::string text = stored;
        EXPECT_LT(text.size(), sizeof stored);
        for (char ch : text) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(ch))) << text;  // a plain registry string
        if (password.size() >= 6) {  // shorter texts turn up in any hex by chance
            EXPECT_EQ(text.find(password), std::string::npos);
        }

        char plain[CXOREncrypt::kPlainBufferSize];
        ASSERT_TRUE(CXOREncrypt::CrevasseData(stored, plain, sizeof plain)) << password;
        EXPECT_EQ(std::string(plain), password);
    }
}

TEST(XOREncrypt, RefusesWhatItCannotStoreOrDidNotMake) {
    char plain[CXOREncrypt::kPlainBufferSize];
    char stored[CXOREncrypt::kStoredBufferSize];

    // Does not fit the caller's buffer: refused, and the output is empty rather than cut.
    const std::string tooLong(120, 'q');
    std::strcpy(stored, "old");
    // 120 characters would need 2 * (1 + 12 + 120 + 16) = 298 digits and a NUL, more than 256
    // bytes.
    EXPECT_FALSE(CXOREncrypt::EncryptData(tooLong.c_str(), stored, sizeof stored));
    EXPECT_STREQ(stored, "");
    // 60 characters store in 178 digits, which fits, but reading them back needs 61 bytes and
    // plain has 42. So this refusal comes from the second direction.
    ASSERT_TRUE(CXOREncrypt::EncryptData(std::string(60, 'q').c_str(), stored, sizeof stored));
    std::strcpy(plain, "old");
    EXPECT_FALSE(CXOREncrypt::CrevasseData(stored, plain, sizeof plain));
    EXPECT_STREQ(plain, "");

    // Tampered, foreign or plain texts are not passwords.
    ASSERT_TRUE(CXOREncrypt::EncryptData("secret", stored, sizeof stored));
    std::string tampered = stored;
    // One digit is swapped for another valid one, so the text stays proper hex of the same length
    // and only its content is wrong.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == '0' ? '1' : '0';
    // The last entry keeps 20 digits, or 10 bytes, fewer than the 29 that even an empty password
    // takes.
    for (const std::string& bad : {tampered, std::string("secret"), std::string("zz"), std::string(stored).substr(0, 20)}) {
        std::strcpy(plain, "old");
        EXPECT_FALSE(CXOREncrypt::CrevasseData(bad.c_str(), plain, sizeof plain)) << bad;
        EXPECT_STREQ(plain, "");
    }

    // An empty stored value (an account saved without its password) reads back as empty.
    std::strcpy(plain, "old");
    // An empty stored form succeeds without being decrypted, unlike the damaged ones above.
    EXPECT_TRUE(CXOREncrypt::CrevasseData("", plain, sizeof plain));
    EXPECT_STREQ(plain, "");
}
