/*
 * Checks the conversions between GBK, UTF-16 and UTF-8 against literal bytes, against each other
 * and against malformed input. Null means the conversion failed, while empty input still gives a
 * buffer holding just a terminator, so the tests assert non-null before they read. Buffers that
 * should exist go straight into AnsiPtr or WidePtr, because a failed ASSERT returns from the test
 * and the buffer must still be freed.
 */
#include "common/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FreeDeleter {
    // The converters' buffers are released with free, not delete; unique_ptr skips this call when
    // it holds null.
    void operator()(void* p) const { std::free(p); }
};
using AnsiPtr = std::unique_ptr<char, FreeDeleter>;
using WidePtr = std::unique_ptr<WCHAR, FreeDeleter>;

// Null becomes an empty string because std::u16string cannot be built from a null pointer.
std::u16string Wide(const WCHAR* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

TEST(CodePage, GbkTextSurvivesWideAndUtf8RoundTrip) {
    const char* gbk = "提示信息";  // the literal is GBK bytes
    // Stops the test if this source is compiled with another literal charset, since the later
    // comparisons with gbk rest on these bytes.
    ASSERT_STREQ(gbk, "\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2");

    WidePtr wide(AnsiToWide(gbk));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(Wide(wide.get()), u"提示信息");

    AnsiPtr utf8(WideToUtf8(wide.get()));
    ASSERT_NE(utf8, nullptr);
    EXPECT_STREQ(utf8.get(), "\xE6\x8F\x90\xE7\xA4\xBA\xE4\xBF\xA1\xE6\x81\xAF");

    AnsiPtr back(Utf8ToAnsi(utf8.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back.get(), gbk);

    AnsiPtr direct(WideToAnsi(u"A中b"));
    ASSERT_NE(direct, nullptr);
    // The literal is split before b because b is a hex digit: "\xD0b" would be read as one escape.
    EXPECT_STREQ(direct.get(), "A\xD6\xD0" "b");
}

TEST(CodePage, EmptyInputGivesOnlyTheTerminator) {
    AnsiPtr a(WideToAnsi(u""));
    AnsiPtr b(Utf8ToAnsi(""));
    WidePtr c(AnsiToWide(""));
    AnsiPtr d(WideToUtf8(u""));
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a.get()[0], 0);
    EXPECT_EQ(b.get()[0], 0);
    EXPECT_EQ(c.get()[0], 0);
    EXPECT_EQ(d.get()[0], 0);
}

TEST(CodePage, InvalidOrUnmappableInputGivesNull) {
    EXPECT_EQ(AnsiToWide(nullptr), nullptr);
    EXPECT_EQ(WideToAnsi(nullptr), nullptr);
    EXPECT_EQ(WideToUtf8(nullptr), nullptr);
    EXPECT_EQ(Utf8ToAnsi(nullptr), nullptr);

    EXPECT_EQ(AnsiToWide("ab\xCC"), nullptr);          // lead byte without its trail byte
    EXPECT_EQ(AnsiToWide("\xCC\x20"), nullptr);        // trail byte out of range
    EXPECT_EQ(Utf8ToAnsi("\xC3\x28"), nullptr);        // broken UTF-8 sequence
    EXPECT_EQ(Utf8ToAnsi("\xED\xA0\x80"), nullptr);    // an encoded surrogate
    const WCHAR lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(WideToUtf8(lone), nullptr);               // unpaired surrogate
    EXPECT_EQ(WideToAnsi(lone), nullptr);

    // Characters GBK lacks fail instead of turning into '?'.
    EXPECT_EQ(WideToAnsi(u"ok\U0001F600"), nullptr);
    EXPECT_EQ(WideToAnsi(u"\u0E01"), nullptr);          // Thai
    EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80"), nullptr);
    // ...while UTF-8 holds them.
    AnsiPtr emoji(WideToUtf8(u"\U0001F600"));
    ASSERT_NE(emoji, nullptr);
    EXPECT_STREQ(emoji.get(), "\xF0\x9F\x98\x80");
}

TEST(CodePage, LongTextConvertsWhole) {
    std::string gbk;
    for (int i = 0; i < 20000; ++i) gbk += "信a";
    WidePtr wide(AnsiToWide(gbk.c_str()));
    ASSERT_NE(wide, nullptr);
    // Each "信a" is 3 bytes in GBK, 2 units in UTF-16 and 3 + 1 = 4 bytes in UTF-8, so 20000
    // repeats give 40000 units here and 80000 bytes below.
    EXPECT_EQ(Wide(wide.get()).size(), 40000u);
    AnsiPtr utf8(WideToUtf8(wide.get()));
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(std::strlen(utf8.get()), 20000u * 4);
    AnsiPtr back(Utf8ToAnsi(utf8.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back.get()), gbk);
}


// UTF-8 straight to GBK gives what going through UTF-16 gives, for every character of the basic
// plane: the same bytes, or null alike.
TEST(CodePage, Utf8ToAnsiAgreesWithTheWideRoadEverywhere) {
    int mapped = 0;
    // Starts at 1 because a zero unit would end the text at once.
    for (unsigned cp = 1; cp <= 0xFFFF; ++cp) {
        // Surrogates are no characters by themselves, and WideToUtf8 refuses them unpaired.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        // The x behind the character shows whether conversion carries on at the right place after
        // it.
        const WCHAR text[] = {static_cast<WCHAR>(cp), u'x', 0};
        AnsiPtr utf8(WideToUtf8(text));
        ASSERT_NE(utf8, nullptr) << cp;
        AnsiPtr viaWide(WideToAnsi(text));
        AnsiPtr direct(Utf8ToAnsi(utf8.get()));
        ASSERT_EQ(direct == nullptr, viaWide == nullptr) << cp;
        if (direct) {
            ASSERT_STREQ(direct.get(), viaWide.get()) << cp;
            ++mapped;
        }
    }
    // Without this floor the loop would also pass if both roads returned null for each character.
    EXPECT_GT(mapped, 20000);  // GBK holds the common CJK block
}

}  // namespace
