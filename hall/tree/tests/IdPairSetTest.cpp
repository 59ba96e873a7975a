#include "hall/tree/IdPairSet.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Against a plain set: pairs in runs (as service ids come), repeats, both ends of the range, and
// the table growing many times over.
TEST(IdPairSet, AgreesWithAPlainSet) {
    CIdPairSet set;
    std::set<DWORD> plain;
    auto insert = [&](DWORD pair) { EXPECT_EQ(set.Insert(pair), plain.insert(pair).second) << pair; };
    for (DWORD kind = 0; kind < 4; ++kind)
        for (DWORD server = 0; server < 70000; ++server) insert((kind << 16) | (server & 0xFFFF));
    for (DWORD pair : {0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF0000u, 0x0000FFFFu, 0u}) insert(pair);
    EXPECT_EQ(set.GetCount(), int(plain.size()));
    for (DWORD pair : plain) EXPECT_FALSE(set.Insert(pair));

    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_TRUE(set.Insert(0xFFFFFFFFu));
    EXPECT_TRUE(set.Insert(7));
    EXPECT_FALSE(set.Insert(7));
    EXPECT_EQ(set.GetCount(), 2);
}

}  // namespace
