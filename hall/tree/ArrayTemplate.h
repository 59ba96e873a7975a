/*
 * Keeps elements in one heap block that Add enlarges through AllocMemory, while the index
 * accessors check against the used count, not the capacity. RemoveAll keeps the block for
 * refilling and FreeMemory gives it back. Growth moves the elements, so a reference from ElementAt
 * or operator[] is invalid after an Add that had to grow.
 */
#pragma once
// The hall's growable array. Elements are copied bytewise, so it holds only pointers and plain
// records; an array of pointers does not own what they point to.

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArrayTemplate {
    static_assert(std::is_trivially_copyable_v<TYPE>, "CArrayTemplate copies its elements bytewise");

public:
    CArrayTemplate() = default;
    ~CArrayTemplate() { std::free(m_pData); }
    CArrayTemplate(const CArrayTemplate&) = delete;
    CArrayTemplate& operator=(const CArrayTemplate&) = delete;

    int GetCount() const { return m_nElementCount; }
    // Elements the buffer holds.
    int GetMaxCount() const { return m_nMaxCount; }
    void SetGrowCount(int nGrowCount) { m_nGrowCount = nGrowCount < 0 ? 0 : nGrowCount; }

    int Add(ARG_TYPE element) {
        if (m_nElementCount == kMaxElements) throw std::invalid_argument("CArrayTemplate: count overflow");
        AllocMemory(m_nElementCount + 1);
        std::memcpy(static_cast<void*>(&m_pData[m_nElementCount]), static_cast<const void*>(&element), sizeof(TYPE));
        return m_nElementCount++;
    }

    TYPE& ElementAt(int index) {
        CheckIndex(index);
        return m_pData[index];
    }
    const TYPE& ElementAt(int index) const {
        CheckIndex(index);
        return m_pData[index];
    }
    TYPE GetAt(int index) const { return ElementAt(index); }
    TYPE& operator[](int index) { return ElementAt(index); }
    const TYPE& operator[](int index) const { return ElementAt(index); }

    // Zero-fills the used elements; the buffer stays.
    void RemoveAll() {
        if (m_nElementCount > 0) std::memset(static_cast<void*>(m_pData), 0, sizeof(TYPE) * size_t(m_nElementCount));
        m_nElementCount = 0;
    }
    // Empties the array and frees its buffer.
    void FreeMemory() {
        std::free(m_pData);
        m_pData = nullptr;
        m_nMaxCount = 0;
        m_nElementCount = 0;
    }

private:
    // Half of INT_MAX, so that in AllocMemory the new count plus an automatic step, at most 1024,
    // cannot overflow an int.
    static constexpr int kMaxElements = 0x7FFFFFFF / 2;

    void CheckIndex(int index) const {
        if (index < 0 || index >= m_nElementCount) throw std::invalid_argument("CArrayTemplate: index out of range");
    }

    // Makes room for nNewCount elements plus a step of spare ones, so that a run of Adds does not
    // reallocate each time. The block never shrinks here.
    void AllocMemory(int nNewCount) {
        if (nNewCount < 0) throw std::invalid_argument("CArrayTemplate: negative count");
        if (m_nMaxCount >= nNewCount) return;
        int step = m_nGrowCount;
        if (step == 0) {
            // An eighth of the current count, held between 4 and 1024. The first Add gives 1 + 4 =
            // 5 places; growing from 100 elements gives 101 + 12 = 113.
            step = m_nElementCount / 8;
            if (step < 4) step = 4;
            if (step > 1024) step = 1024;
        }
        const int nMax = nNewCount + step;
        TYPE* pNew = static_cast<TYPE*>(std::calloc(size_t(nMax), sizeof(TYPE)));
        // Thrown before any member changes, so a failed growth leaves the array as it was.
        if (pNew == nullptr) throw std::bad_alloc();
        if (m_nElementCount > 0)
            std::memcpy(static_cast<void*>(pNew), static_cast<const void*>(m_pData), sizeof(TYPE) * size_t(m_nElementCount));
        std::free(m_pData);
        m_pData = pNew;
        m_nMaxCount = nMax;
    }

    TYPE* m_pData = nullptr;
    int m_nMaxCount = 0;
    int m_nGrowCount = 0;  // 0: automatic step
    int m_nElementCount = 0;
};
