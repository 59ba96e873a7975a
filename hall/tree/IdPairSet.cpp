/*
 * Stores the pairs in a power-of-two table with linear probing. Insert grows the table before it
 * probes, so at least half the slots are free and each probe ends at the pair or at a free slot.
 * The pair equal to the free marker is kept as a flag.
 */
#include "hall/tree/IdPairSet.h"

#include <cstddef>
#include <cstdint>

namespace {

// Service ids run in sequence under one kind: the multiply spreads them over the table.
std::size_t Slot(DWORD dwPair, std::size_t mask) { return std::size_t((std::uint64_t(dwPair) * 0x9E3779B97F4A7C15ull) >> 32) & mask; }

}  // namespace

bool CIdPairSet::Insert(DWORD dwPair) {
    if (dwPair == kEmpty) {
        if (m_bHasEmptyKey) return false;
        m_bHasEmptyKey = true;
        ++m_nCount;
        return true;
    }
    // The first pair makes 16 slots; the ninth gives 18 > 16 and doubles them to 32.
    if (std::size_t(m_nCount + 1) * 2 > m_Slots.size()) Grow();
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = Slot(dwPair, mask);; i = (i + 1) & mask) {
        if (m_Slots[i] == dwPair) return false;
        if (m_Slots[i] == kEmpty) {
            m_Slots[i] = dwPair;
            ++m_nCount;
            return true;
        }
    }
}

void CIdPairSet::Clear() {
    std::vector<DWORD>().swap(m_Slots);
    m_nCount = 0;
    m_bHasEmptyKey = false;
}

void CIdPairSet::Grow() {
    std::vector<DWORD> old(m_Slots.empty() ? 16 : m_Slots.size() * 2, kEmpty);
    old.swap(m_Slots);
    const std::size_t mask = m_Slots.size() - 1;
    for (DWORD pair : old) {
        if (pair == kEmpty) continue;
        // The mask has changed, so each pair needs its slot worked out again.
        std::size_t i = Slot(pair, mask);
        while (m_Slots[i] != kEmpty) i = (i + 1) & mask;
        m_Slots[i] = pair;
    }
}
