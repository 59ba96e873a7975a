// The wide and the plain group coders against a bit-by-bit reference, at every length and with a
// stray byte at every place of a step.

#include "session_gateway/Base64Groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and cuts them into four 6-bit digits, highest first. The bytes 4D
// 61 6E give 19, 22, 5 and 46, which is "TWFu". Only whole groups are written, with no padding.
std::string Reference(const std::vector<unsigned char>& bytes, size_t groups) {
    std::string text;
    for (size_t g = 0; g < groups; ++g) {
        const unsigned v = (bytes[3 * g] << 16) | (bytes[3 * g + 1] << 8) | bytes[3 * g + 2];
        for (int shift : {18, 12, 6, 0}) text += kAlphabet[(v >> shift) & 63];
    }
    return text;
}

std::vector<unsigned char> RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size);
    // The standard fixes the mt19937 sequence, so a seed gives the same bytes on every platform
    // and a failing length can be repeated.
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

using Encoder = size_t (*)(const unsigned char*, size_t, char*);
using Decoder = size_t (*)(const unsigned char*, size_t, unsigned char*);
// Both pairs run through the same checks against Reference, so they are also held to agree with
// each other.
const std::pair<Encoder, Decoder> kCoders[] = {{EncodeBase64Groups, DecodeBase64Groups},
                                               {EncodeBase64GroupsPlain, DecodeBase64GroupsPlain}};

TEST(Base64GroupsTest, EveryLengthRoundTripsAsTheReference) {
    for (const auto& [encode, decode] : kCoders) {
        for (size_t size = 0; size <= 300; ++size) {
            const auto bytes = RandomBytes(size, static_cast<unsigned>(size));
            std::string text(size / 3 * 4, '\0');
            // The encoder returns the input bytes it used, not the digits it wrote. A size of 5
            // gives 3 used and 4 digits, with two bytes left over for the caller.
            ASSERT_EQ(encode(bytes.data(), size, text.data()), size / 3 * 3) << size;
            ASSERT_EQ(text, Reference(bytes, size / 3)) << size;
            std::vector<unsigned char> back(size / 3 * 3);
            ASSERT_EQ(decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), back.data()), text.size());
            ASSERT_TRUE(std::equal(back.begin(), back.end(), bytes.begin())) << size;
        }
        // Every value of every byte place, and a whole record.
        std::vector<unsigned char> all(61440);
        // As 7 is odd, each run of 256 indices takes all 256 values, and i / 256 shifts the next
        // run by one, so index 256 gives 1 where index 0 gave 0.
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<unsigned char>(i * 7 + i / 256);
        std::string text(all.size() / 3 * 4, '\0');
        ASSERT_EQ(encode(all.data(), all.size(), text.data()), all.size());
        ASSERT_EQ(text, Reference(all, all.size() / 3));
        std::vector<unsigned char> back(all.size());
        ASSERT_EQ(decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), back.data()), text.size());
        EXPECT_EQ(back, all);
    }
}

// Any byte but a digit ends the decoding at the start of its group: the groups before it are decoded and
// nothing is written past them.
TEST(Base64GroupsTest, DecodingStopsAtTheGroupOfTheFirstNonDigit) {
    const auto bytes = RandomBytes(96, 7);
    const std::string text = Reference(bytes, 32);  // 128 digits: four wide steps
    for (const auto& [encode, decode] : kCoders) {
        for (int value = 0; value < 256; ++value) {
            const char stray = static_cast<char>(value);
            if (kAlphabet.find(stray) != std::string::npos) continue;
            // Steps of 5 move the stray through all four places of a group, and value % 5 varies
            // the start, so the strays together cover every position in the text.
            for (size_t at = value % 5; at < text.size(); at += 5) {
                std::string bad = text;
                bad[at] = stray;
                // The 0xEE fill shows any write past the decoded groups.
                std::vector<unsigned char> out(96, 0xEE);
                const size_t taken = decode(reinterpret_cast<const unsigned char*>(bad.data()), bad.size(), out.data());
                // Rounds down to the start of the stray's group. For '=' (61) the first places are
                // 1 and 6; at 6 the decoder takes 4 digits, writes 3 bytes and leaves the other 93
                // as they were.
                ASSERT_EQ(taken, at / 4 * 4) << int(stray) << " at " << at;
                ASSERT_TRUE(std::equal(out.begin(), out.begin() + taken / 4 * 3, bytes.begin()));
                ASSERT_TRUE(std::all_of(out.begin() + taken / 4 * 3, out.end(), [](unsigned char b) { return b == 0xEE; }))
                    << int(stray) << " at " << at;
            }
        }
    }
}

}  // namespace
