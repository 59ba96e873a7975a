#include "hall/tree/VersionText.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionText, DottedNumbersCompareAsNumbersAndOtherTextsByteWise) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"4.0.10.0", "4.0.9.0", 1},
        {"2.0", "10.0", -1},
        {"1.10", "1.9", 1},
        {"4.0.7.0", "4.0.7.0", 0},
        {"1.2", "1.2.0", 0},              // a missing part counts as 0
        {"1.2", "1.2.1", -1},
        {"007.1", "7.1", 0},              // leading zeros
        {"99999999999999999999999.1", "99999999999999999999998.9", 1},  // longer than any number type
        {"1.0beta", "1.0alpha", 1},       // not dotted numbers: strcmp's order
        {"10.0a", "2.0", -1},             // one of them is not: byte-wise, "1" < "2"
        {"", "1.0", -1},
        {"", "", 0},
        {"4.0.7.", "4.0.7", 1},           // an empty part is no number
        {"\xC0\xB8.1", "1.1", 1},         // GBK bytes compare unsigned
    };
    for (const Case& c : cases) {
        const int got = CVersionText::Compare(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
        const int back = CVersionText::Compare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(VersionText, WhatCountsAsADottedNumber) {
    for (const char* yes : {"0", "4.0.7.0", "10", "1.2.3.4.5"}) EXPECT_TRUE(CVersionText::IsDottedNumber(yes)) << yes;
    for (const char* no : {"", ".", "1.", ".1", "1..2", "1.a", " 1.0", "1.0 ", "-1", "+1"})
        EXPECT_FALSE(CVersionText::IsDottedNumber(no)) << no;
}

}  // namespace
