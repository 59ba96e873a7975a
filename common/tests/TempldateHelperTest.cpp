/*
 * Checks the helper that loads a component library, calls its creation function by name and holds
 * the resulting interface. CreateInstance goes from path to library to export to object, and each
 * failing step leaves its own text in m_szErrorText; CloseInstance gives up the object and the
 * library. The test modules export a count of live objects, which LiveObjects reads to show that
 * none leaks. Other tests fix which folders, names and path lengths are accepted, and how an
 * overlong error text is cut.
 */
#include "common/TempldateHelper.h"

#include "common/CodePage.h"
#include "common/tests/TempFolder.h"
#include "common/tests/modules/TestComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Helper = CTempldateHelper<ITestComponent>;

// The folder has no slash at its end; callers add one.
const char* ModuleDir() { return VELK_TEST_MODULE_DIR; }

// Gives -1 when the export is missing, so a check for 0 or 1 objects cannot pass by accident. The
// module must still be loaded when this is called.
int LiveObjects(ModuleHandle module) {
    auto count = reinterpret_cast<int (*)()>(FindExport(module, "TestLiveObjects"));
    return count != nullptr ? count() : -1;
}

TEST(TempldateHelper, TestModulesLieInTheProgramFolder) {
    // The loader's default folder is the program's own; the test modules are built there.
    EXPECT_EQ(GetProgramFolder(), std::string(ModuleDir()) + "/");
}

TEST(TempldateHelper, BindsReleasesAndRebinds) {
    Helper helper(TEST_CREATE_NAME, "TestGood.so", IID_ITestComponent, VER_ITestComponent);
    EXPECT_EQ(helper.m_pInterface, nullptr);
    EXPECT_EQ(helper.m_hModule, nullptr);
    EXPECT_STREQ(helper.m_szErrorText, "");
    EXPECT_STREQ(helper.m_szPathPrefix, "");

    ASSERT_TRUE(helper.CreateInstance()) << helper.m_szErrorText;
    ASSERT_NE(helper.m_pInterface, nullptr);
    EXPECT_EQ(helper->Value(), 42);
    EXPECT_STREQ(helper.m_szErrorText, "");
    EXPECT_EQ(LiveObjects(helper.m_hModule), 1);
    // Further interfaces of the same object.
    EXPECT_EQ(helper->QueryInterface(IID_IUnknownEx, 0x01010100), static_cast<IUnknownEx*>(helper.m_pInterface));
    EXPECT_EQ(helper->QueryInterface(IID_ITestComponent, 0x01010100), nullptr);

    // A second load releases the old object before its library goes.
    ASSERT_TRUE(helper.CreateInstance());
    // Still 1 after the second load: an old object left alive in the same library would make it 2.
    EXPECT_EQ(LiveObjects(helper.m_hModule), 1);

    // Hold our own reference to the library to see CloseInstance release the object.
    ModuleHandle extra = LoadModule((std::string(ModuleDir()) + "/TestGood.so").c_str());
    ASSERT_NE(extra, nullptr);
    helper.CloseInstance();
    EXPECT_EQ(helper.m_pInterface, nullptr);
    EXPECT_EQ(helper.m_hModule, nullptr);
    EXPECT_EQ(LiveObjects(extra), 0);
    FreeModule(extra);
}

TEST(TempldateHelper, RefusedInterfaceLeavesTheLibraryLoadedAndNoObject) {
    Helper helper(TEST_CREATE_NAME, "TestGood.so", IID_ITestComponent, 0x01010100);  // newer than the object's
    EXPECT_FALSE(helper.CreateInstance());
    EXPECT_STREQ(helper.m_szErrorText, "TestGood.so 组件创建函数 CreateTestComponent 创建组件失败 ！");
    // The library stays loaded after the refusal, which lets the test ask it for its count;
    // CloseInstance then lets it go.
    ASSERT_NE(helper.m_hModule, nullptr);
    EXPECT_EQ(LiveObjects(helper.m_hModule), 0);
    helper.CloseInstance();
    EXPECT_EQ(helper.m_hModule, nullptr);
}

struct FailureCase {
    const char* dll;
    const char* expected;
    // True when the failure comes after loading, at the export or the creation call; only a
    // library that could not be loaded leaves no handle.
    bool moduleStaysLoaded;
};

TEST(TempldateHelper, FailureTexts) {
    const FailureCase cases[] = {
        {"TestMissing.so", "TestMissing.so 加载失败，错误代码：126 ！", false},
        {"TestNoCreate.so", "TestNoCreate.so 组件创建函数 CreateTestComponent 不存在，错误代码：127 ！", true},
        {"TestNullCreate.so", "TestNullCreate.so 组件创建函数 CreateTestComponent 创建组件失败 ！", true},
        {"TestThrowCreate.so", "TestThrowCreate.so 组件创建函数 CreateTestComponent 发生了异常错误 ！", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dll);
        Helper helper(TEST_CREATE_NAME, c.dll, IID_ITestComponent, VER_ITestComponent);
        EXPECT_FALSE(helper.CreateInstance());
        EXPECT_EQ(helper.m_pInterface, nullptr);
        EXPECT_STREQ(helper.m_szErrorText, c.expected);
        EXPECT_EQ(helper.m_hModule != nullptr, c.moduleStaysLoaded);
        // A later success clears the text; the destructor frees whatever stayed loaded.
    }
}

TEST(TempldateHelper, LoadsOnlyFromTheFolderItWasGiven) {
    TempFolder empty;
    Helper helper(TEST_CREATE_NAME, "TestGood.so", IID_ITestComponent, VER_ITestComponent);
    // The module sits in the program folder and the current folder, but not in the one named.
    ASSERT_TRUE(helper.SetModulePath(empty.path().c_str()));
    // The prefix gets a slash when the given folder has none; the path set further down already
    // ends in one, and it is not doubled.
    EXPECT_EQ(std::string(helper.m_szPathPrefix), empty.path() + "/");
    EXPECT_FALSE(helper.CreateInstance());
    EXPECT_STREQ(helper.m_szErrorText, "TestGood.so 加载失败，错误代码：126 ！");

    ASSERT_TRUE(helper.SetModulePath((std::string(ModuleDir()) + "/").c_str()));
    EXPECT_TRUE(helper.CreateInstance()) << helper.m_szErrorText;
    EXPECT_STREQ(helper.m_szErrorText, "");
    // A null folder is refused and leaves the prefix as it was.
    EXPECT_FALSE(helper.SetModulePath(nullptr));
    EXPECT_EQ(std::string(helper.m_szPathPrefix), std::string(ModuleDir()) + "/");
}

TEST(TempldateHelper, RefusedFolderFailsEveryLoadInsteadOfFallingBack) {
    Helper helper(TEST_CREATE_NAME, "TestGood.so", IID_ITestComponent, VER_ITestComponent);
    // TestGood.so does exist in the default folder, so a load that fell back to it would succeed
    // and show the fault.
    EXPECT_FALSE(helper.SetModulePath("relative/folder"));
    EXPECT_FALSE(helper.CreateInstance());
    EXPECT_STREQ(helper.m_szErrorText, "TestGood.so 加载失败，错误代码：123 ！");

    // 260 characters, one over the limit. This refusal replaces the earlier one, so the code in
    // the text changes from 123 to 206.
    const std::string tooLong = "/" + std::string(259, 'd');
    EXPECT_FALSE(helper.SetModulePath(tooLong.c_str()));
    EXPECT_FALSE(helper.CreateInstance());
    EXPECT_STREQ(helper.m_szErrorText, "TestGood.so 加载失败，错误代码：206 ！");
    EXPECT_EQ(helper.m_hModule, nullptr);
}

TEST(TempldateHelper, PathOfMoreThan259CharactersIsRefusedNotCut) {
    // Folder + name of exactly 259 characters loads; one character more is refused, not cut.
    TempFolder folder;
    const std::string prefix = folder.path() + "/";
    // What the folder leaves for the file name. With a prefix of 30 characters it is 229: fits has
    // 226 + 3 and makes 259 in all, over has 227 + 3 and makes 260.
    const std::size_t room = 259 - prefix.size();
    const std::string fits = std::string(room - 3, 'n') + ".so";
    const std::string over = std::string(room - 2, 'n') + ".so";
    WriteFileBytes(folder / fits, ReadFileBytes(std::string(ModuleDir()) + "/TestGood.so"));

    // Declared after folder and so destroyed before it: the library is let go before its file is
    // deleted.
    Helper exact(TEST_CREATE_NAME, fits.c_str(), IID_ITestComponent, VER_ITestComponent);
    ASSERT_TRUE(exact.SetModulePath(prefix.c_str()));
    EXPECT_TRUE(exact.CreateInstance()) << exact.m_szErrorText;

    Helper longer(TEST_CREATE_NAME, over.c_str(), IID_ITestComponent, VER_ITestComponent);
    ASSERT_TRUE(longer.SetModulePath(prefix.c_str()));
    // No file named over exists, so 206 instead of 126 shows that the length is refused before the
    // file is looked for.
    EXPECT_FALSE(longer.CreateInstance());
    EXPECT_EQ(std::string(longer.m_szErrorText), over + " 加载失败，错误代码：206 ！");
}

TEST(TempldateHelper, NamesWithAFolderAreRefused) {
    // The folder belongs in SetModulePath; a name that brings its own is refused, even if the path
    // it spells would lead to the module.
    Helper helper(TEST_CREATE_NAME, "../tests/TestGood.so", IID_ITestComponent, VER_ITestComponent);
    EXPECT_FALSE(helper.CreateInstance());
    EXPECT_STREQ(helper.m_szErrorText, "../tests/TestGood.so 加载失败，错误代码：123 ！");
}

TEST(TempldateHelper, ErrorTextIsCutOnAWholeGbkCharacter) {
    // 249 + " " puts the lead byte of "失" at byte 254: a cut at 255 bytes would split it.
    const std::string name(249, 'a');
    Helper helper(TEST_CREATE_NAME, name.c_str(), IID_ITestComponent, VER_ITestComponent);
    EXPECT_FALSE(helper.CreateInstance());
    // 249 + 1 + 4 = 254 bytes remain. Byte 255 would have been half a character, so it is given
    // up.
    EXPECT_EQ(std::string(helper.m_szErrorText), name + " 加载");
    // AnsiToWide returns null for a lead byte without its trail byte, which makes it a second
    // check that the text ends on a whole character.
    WCHAR* wide = AnsiToWide(helper.m_szErrorText);
    EXPECT_NE(wide, nullptr);
    std::free(wide);
}

TEST(GbkPrefixLength, NeverEndsInsideACharacter) {
    const char* text = "ab提示";  // a b D7 E1 CA BE
    EXPECT_EQ(GbkPrefixLength(text, 0), 0u);
    EXPECT_EQ(GbkPrefixLength(text, 2), 2u);
    // A limit that falls inside a character moves back to its start: 3 gives 2, and 5 gives 4.
    EXPECT_EQ(GbkPrefixLength(text, 3), 2u);
    EXPECT_EQ(GbkPrefixLength(text, 4), 4u);
    EXPECT_EQ(GbkPrefixLength(text, 5), 4u);
    // A limit beyond the text stops at the terminator, after 2 letters and 2 two-byte characters.
    EXPECT_EQ(GbkPrefixLength(text, 100), 6u);
    EXPECT_EQ(GbkPrefixLength("a\xB0", 2), 2u);  // a lead byte at the very end stands alone
}

}  // namespace
