#pragma once
// The interface and class of the test server module.

#include "platform/com/Unknown.h"

// {6C1F4E2A-9B57-4D0E-A1C3-2F7B8E90D411}
inline constexpr IID IID_ITestCounter{0x6C1F4E2A, 0x9B57, 0x4D0E, {0xA1, 0xC3, 0x2F, 0x7B, 0x8E, 0x90, 0xD4, 0x11}};
// {0E8D3B71-52A4-4F6C-9D2E-7A1B3C4D5E60}
inline constexpr CLSID CLSID_TestCounter{0x0E8D3B71, 0x52A4, 0x4F6C, {0x9D, 0x2E, 0x7A, 0x1B, 0x3C, 0x4D, 0x5E, 0x60}};

struct ITestCounter : IUnknown {
    virtual HRESULT Add(int amount, int* total) = 0;

protected:
    ~ITestCounter() = default;
};
