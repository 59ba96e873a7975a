/*
 * Checks that a GUID survives the trip to text and back, and that malformed text gives an empty
 * result.
 */
#include "platform/Guid.h"

#include <gtest/gtest.h>

TEST(Guid, TextFormRoundTripsAndRejectsMalformed)
{
    const GUID id{0x92D87E91, 0x5A5B, 0x4A45, {0x8C, 0xFD, 0x38, 0x2F, 0xE6, 0xB3, 0x2B, 0x0B}};
    EXPECT_EQ(GuidToString(id), "{92D87E91-5A5B-4A45-8CFD-382FE6B32B0B}");
    // Reading accepts either letter case and optional braces, while writing uses upper case with
    // braces.
    EXPECT_EQ(GuidFromString("{92d87e91-5a5b-4a45-8cfd-382fe6b32b0b}"), id);
    EXPECT_EQ(GuidFromString("92D87E91-5A5B-4A45-8CFD-382FE6B32B0B"), id);
    // Empty, unclosed brace, wrong separator, a non-hex digit, and no dashes.
    for (const char* bad : {"", "{92D87E91-5A5B-4A45-8CFD-382FE6B32B0B", "{92D87E91x5A5B-4A45-8CFD-382FE6B32B0B}",
                            "{92D87E91-5A5B-4A45-8CFD-382FE6B32B0G}", "92D87E915A5B4A458CFD382FE6B32B0B"})
        EXPECT_FALSE(GuidFromString(bad)) << bad;
    const GUID fresh = GuidCreate();
    EXPECT_NE(fresh, GuidCreate());
    EXPECT_EQ(GuidFromString(GuidToString(fresh)), fresh);
}
