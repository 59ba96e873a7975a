#pragma once
// The interface the loader tests ask of their small modules.

#include "common/UnknownEx.h"

// {3C0F6A52-7E1D-4B8A-9F21-5D6E4C3B2A10}
inline constexpr GUID IID_ITestComponent{0x3C0F6A52, 0x7E1D, 0x4B8A, {0x9F, 0x21, 0x5D, 0x6E, 0x4C, 0x3B, 0x2A, 0x10}};
inline constexpr DWORD VER_ITestComponent = 0x01010000;

struct ITestComponent : IUnknownEx {
    virtual int Value() = 0;
};

// Every test module exports its create function under this name.
inline constexpr char TEST_CREATE_NAME[] = "CreateTestComponent";
