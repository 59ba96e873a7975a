// Resources built into a module are found by type and id, and only by both.

#include "platform/Module.h"
#include "platform/Resource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(std::span<const BYTE> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ResourceTest, FindsEachResourceByTypeAndId)
{
    ModuleHandle module = LoadModule((GetProgramFolder() + "platform_testmod_export.so").c_str());
    ASSERT_NE(module, nullptr) << GetModuleError();
    struct Case {
        const char* type;
        DWORD id;
        const char* bytes;  // nullptr: no such resource
    };
    const Case cases[] = {
        {"TEXT", 7, "resource seven\n"},
        {"TEXT", 8, "resource eight, a little longer\n"},
        {"TEXTS", 7, "resource eight, a little longer\n"},
        {"TEXT", 9, nullptr},
        {"TEX", 7, nullptr},     // a prefix of a type is not the type
        {"TEXTSS", 7, nullptr},
        {"text", 7, nullptr},
        {"", 7, nullptr},
    };
    for (const Case& c : cases) {
        std::span<const BYTE> found = FindModuleResource(module, c.type, c.id);
        if (c.bytes)
            EXPECT_EQ(Text(found), c.bytes) << c.type << " " << c.id;
        else
            EXPECT_TRUE(found.empty()) << c.type << " " << c.id;
    }
    EXPECT_TRUE(FindModuleResource(module, nullptr, 7).empty());
    EXPECT_TRUE(FreeModule(module));
}

TEST(ResourceTest, ModuleWithoutResourcesOrHandle)
{
    // Loaded beside one that has them, it still has none of its own.
    ModuleHandle other = LoadModule((GetProgramFolder() + "platform_testmod_export.so").c_str());
    ModuleHandle plain = LoadModule((GetProgramFolder() + "platform_testmod_plain.so").c_str());
    ASSERT_NE(other, nullptr) << GetModuleError();
    ASSERT_NE(plain, nullptr) << GetModuleError();
    EXPECT_TRUE(FindModuleResource(plain, "TEXT", 7).empty());
    EXPECT_FALSE(FindModuleResource(other, "TEXT", 7).empty());
    EXPECT_TRUE(FreeModule(plain));
    EXPECT_TRUE(FreeModule(other));
    EXPECT_TRUE(FindModuleResource(nullptr, "TEXT", 7).empty());
}

}  // namespace
