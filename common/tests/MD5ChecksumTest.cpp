/*
 * Checks the MD5 class against published digests, against itself when the input comes in pieces,
 * and against the system's md5sum for files. Text goes through Update and Final, where Final
 * returns the digest in lowercase hex and leaves the object ready for a new text. Files go through
 * the static GetMD5, which reports an unreadable path by throwing FileDigestError.
 */
#include "common/MD5Checksum.h"

#include "common/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace {

std::string Digest(const std::string& text) {
    CMD5Checksum md5;
    md5.Update(text.data(), text.size());
    return md5.Final();
}

TEST(MD5Checksum, Rfc1321TestSuite) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(Digest(text), digest) << '"' << text << '"';
}

TEST(MD5Checksum, PiecewiseUpdatesEqualOneUpdateAndTheObjectStartsOver) {
    std::string data(300, '\0');
    // Multiplying by an odd number makes any 256 neighbouring bytes all different, so a block that
    // is swapped, repeated or skipped changes the digest.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    const std::string whole = Digest(data);
    // MD5 works on 64-byte blocks, so the splits lie on and beside block ends. 0 makes the first
    // update empty, and 299 leaves one byte for the second.
    for (std::size_t split : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 128u, 299u}) {
        CMD5Checksum md5;
        md5.Update(data.data(), split);
        md5.Update(data.data() + split, data.size() - split);
        EXPECT_EQ(md5.Final(), whole) << split;
        EXPECT_EQ(md5.Final(), "d41d8cd98f00b204e9800998ecf8427e");  // reset after Final
    }
}

// Takes the first 32 characters of md5sum's output line, which are the digest; the file name
// follows. If the command gives no output the result is empty, which equals no digest, so the
// comparison fails instead of passing unnoticed.
std::string SystemMd5(const std::string& path) {
    const std::string command = "/usr/bin/md5sum '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    // Zeroed so that taking 32 characters stays within set bytes even when the line is shorter.
    char line[256] = {};
    const bool got = std::fgets(line, sizeof(line), pipe) != nullptr;
    ::pclose(pipe);
    return got ? std::string(line, 32) : std::string();
}

TEST(MD5Checksum, FileDigestsAgreeWithMd5sum) {
    TempFolder folder;
    // A fixed seed gives the same file contents on each run, so a failure can be repeated.
    std::mt19937 random(1321);
    std::string previous;
    // 55 bytes is the longest text whose padding fits the same block: 55 + 1 marker byte + 8
    // length bytes = 64. With 56 a further block is needed.
    for (std::size_t size : {0u, 1u, 55u, 56u, 64u, 1023u, 1024u, 1025u, 2048u, 100000u}) {
        std::string bytes(size, '\0');
        for (auto& b : bytes) b = static_cast<char>(random());
        const std::string path = folder / ("f" + std::to_string(size));
        WriteFileBytes(path, bytes);
        const std::string digest = CMD5Checksum::GetMD5(path);
        EXPECT_EQ(digest, SystemMd5(path)) << size;
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(digest.size(), 32u);
    }
}

TEST(MD5Checksum, OneByteDifferenceChangesTheDigest) {
    TempFolder folder;
    std::string bytes(5000, 'q');
    WriteFileBytes(folder / "a", bytes);
    bytes[4321] = 'r';
    WriteFileBytes(folder / "b", bytes);
    EXPECT_NE(CMD5Checksum::GetMD5(folder / "a"), CMD5Checksum::GetMD5(folder / "b"));
}

TEST(MD5Checksum, UnreadableFileThrows) {
    TempFolder folder;
    try {
        CMD5Checksum::GetMD5(folder / "missing");
        // Reached only if GetMD5 returned normally.
        ADD_FAILURE() << "no exception";
    } catch (const FileDigestError& e) {
        EXPECT_EQ(e.error(), ENOENT);
        EXPECT_EQ(e.path(), folder / "missing");
    }
    // On Linux a folder can be opened for reading and fails only at the read, so this covers a
    // later step than the missing file does.
    EXPECT_THROW(CMD5Checksum::GetMD5(folder.path()), FileDigestError);  // a folder cannot be read
}

}  // namespace
