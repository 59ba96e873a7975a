/*
 * Pins down how CArrayTemplate grows, stores and checks indexes. The growth test fills a buffer to
 * the last place and watches the size chosen by the next append; the others cover a fixed growth
 * step, element access, out-of-range indexes and emptying.
 */
#include "hall/tree/ArrayTemplate.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct tagPair {
    unsigned short wKey;
    int nValue;
};

TEST(ArrayTemplate, AutomaticGrowthStep) {
    // {elements held with no room left, buffer size after one more append}
    const struct {
        int held;
        // Each size is the count needed plus a step: 1 + 4, 81 + 10 and 20001 + 1024.
        int capacity;
    } cases[] = {{0, 5}, {80, 91}, {20000, 21025}};
    for (const auto& c : cases) {
        CArrayTemplate<int> array;
        if (c.held > 0) {
            array.SetGrowCount(c.held - 1);  // the first append makes a buffer of exactly `held`
            for (int i = 0; i < c.held; ++i) array.Add(i);
            ASSERT_EQ(array.GetMaxCount(), c.held);
            // Zero hands the choice of step back to the array, which is what the next append
            // tests.
            array.SetGrowCount(0);
        }
        array.Add(-1);
        EXPECT_EQ(array.GetMaxCount(), c.capacity) << "holding " << c.held;
        EXPECT_EQ(array.GetAt(c.held), -1);
        if (c.held > 0) {
            // The last old element must have survived the move to the larger buffer.
            EXPECT_EQ(array.GetAt(c.held - 1), c.held - 1);
        }
    }
}

TEST(ArrayTemplate, FixedStepAndContents) {
    CArrayTemplate<tagPair> array;
    array.SetGrowCount(2);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(array.Add(tagPair{static_cast<unsigned short>(i), i * 10}), i);
    EXPECT_EQ(array.GetCount(), 7);
    EXPECT_EQ(array.GetMaxCount(), 9);  // 1 + 2, then 4 + 2, then 7 + 2
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(array.GetAt(i).wKey, i);
        EXPECT_EQ(array[i].nValue, i * 10);
    }
    array.ElementAt(3).nValue = 99;
    EXPECT_EQ(array.GetAt(3).nValue, 99);
}

TEST(ArrayTemplate, IndexOutOfRangeThrowsAndRemoveAllKeepsBuffer) {
    CArrayTemplate<int*> array;
    EXPECT_THROW(array.GetAt(0), std::invalid_argument);
    int value = 1;
    array.Add(&value);
    EXPECT_THROW(array.GetAt(-1), std::invalid_argument);
    // The index equal to the count is already out of range, although the buffer may have room
    // there.
    EXPECT_THROW(array.ElementAt(1), std::invalid_argument);
    const int capacity = array.GetMaxCount();
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetMaxCount(), capacity);
    // The kept buffer doesn't make old indexes valid; the check goes by the count.
    EXPECT_THROW(array.GetAt(0), std::invalid_argument);
    // Null is an ordinary element for an array of pointers.
    array.Add(nullptr);
    EXPECT_EQ(array.GetAt(0), nullptr);
}

}  // namespace
