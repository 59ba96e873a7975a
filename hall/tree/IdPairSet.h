#pragma once
// A set of 32-bit id pairs in one flat table (open addressing), a few bytes a pair where a node
// set costs about forty: the service tree keeps one pair per service.

#include "platform/Types.h"

#include <vector>

class CIdPairSet {
public:
    // False when the pair was there already.
    bool Insert(DWORD dwPair);
    void Clear();
    int GetCount() const { return m_nCount; }

private:
    static constexpr DWORD kEmpty = 0xFFFFFFFFu;  // the one pair the table can't hold; kept apart
    void Grow();

    std::vector<DWORD> m_Slots;  // a power of two long, at most half full
    int m_nCount = 0;
    bool m_bHasEmptyKey = false;
};
