/*
 * Tests loading shared modules, finding their exports and locating the folder a piece of code
 * belongs to. The modules are small test libraries that must lie beside the test program. Failures
 * are checked through both the optional error argument and GetLastError, which must agree.
 * Pointers obtained from a module are used only before it is freed.
 */
#include "platform/Errors.h"
#include "platform/Module.h"
#include "TestFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// GetProgramFolder ends in a slash, so the name can be appended directly.
std::string TestModule(const char* name) { return GetProgramFolder() + name; }

TEST(ModuleTest, LoadsFindsAndFrees)
{
    // Starts as a value that is not success, so the check below proves that a successful load
    // writes it.
    DWORD error = 99;
    ModuleHandle module = LoadModule(TestModule("platform_testmod_export.so").c_str(), &error);
    ASSERT_NE(module, nullptr) << GetModuleError();
    EXPECT_EQ(error, ERROR_SUCCESS);
    auto answer = reinterpret_cast<int (*)(int)>(FindExport(module, "PlatformTestAnswer", &error));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(FindExport(module, "CreateSomethingElse", &error), nullptr);
    EXPECT_EQ(error, ERROR_PROC_NOT_FOUND);
    // The same code must reach callers that pass no error pointer.
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_FALSE(GetModuleError().empty());

    // The module's folder, as seen from inside it and from here.
    auto folderOf = reinterpret_cast<const char* (*)()>(FindExport(module, "PlatformTestModuleFolder"));
    ASSERT_NE(folderOf, nullptr);
    EXPECT_EQ(std::string(folderOf()), GetProgramFolder());
    // The address of a function identifies the module that contains it, and so its folder.
    EXPECT_EQ(GetModuleFolder(reinterpret_cast<const void*>(answer)), GetProgramFolder());
    // Comes last, since answer and folderOf point into the module and must not be called once it
    // is unloaded.
    EXPECT_TRUE(FreeModule(module));
}

TEST(ModuleTest, ModuleWithoutTheExport)
{
    ModuleHandle module = LoadModule(TestModule("platform_testmod_plain.so").c_str());
    ASSERT_NE(module, nullptr) << GetModuleError();
    DWORD error = 0;
    EXPECT_EQ(FindExport(module, "PlatformTestAnswer", &error), nullptr);
    EXPECT_EQ(error, ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeModule(module));
}

TEST(ModuleTest, LoadErrors)
{
    TestFolder folder;
    TestFolder::Write(folder.File("text.so"), "not a module at all");
    std::filesystem::create_directory(folder.File("dir.so"));
    // Linux limits one name to 255 bytes and a path to 4096. This name breaks the first limit, and
    // the 5000-character path below breaks the second.
    std::string longName = folder.Path() + "/" + std::string(300, 'm') + ".so";
    std::string longPath = "/" + std::string(5000, 'p');
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {folder.File("missing.so"), ERROR_MOD_NOT_FOUND},
        {"platform_no_such_module.so", ERROR_MOD_NOT_FOUND},  // bare name through the search
        {folder.File("text.so"), ERROR_BAD_EXE_FORMAT},
        {folder.File("dir.so"), ERROR_BAD_EXE_FORMAT},
        {TestModule("platform_testmod_missing_import.so"), ERROR_PROC_NOT_FOUND},
        {longName, ERROR_FILENAME_EXCED_RANGE},
        {longPath, ERROR_FILENAME_EXCED_RANGE},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Shortened, so the 5000-character path does not flood a failure report.
        SCOPED_TRACE(c.path.substr(0, 80));
        DWORD error = 0;
        EXPECT_EQ(LoadModule(c.path.c_str(), &error), nullptr);
        // A module that exists but needs a symbol nobody provides reports ERROR_PROC_NOT_FOUND,
        // which keeps it apart from a missing file.
        EXPECT_EQ(error, c.error) << GetModuleError();
        EXPECT_EQ(GetLastError(), c.error);
    }
    DWORD error = 0;
    EXPECT_EQ(LoadModule(nullptr, &error), nullptr);
    EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
    // Freeing null is reported as a failure and does not crash.
    EXPECT_FALSE(FreeModule(nullptr));
}

TEST(ModuleTest, ProgramPathAndFolders)
{
    std::string path = GetProgramPath();
    // The kernel's own link to the running file gives an independent answer to compare with.
    EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
    std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(path.substr(0, folder.size()), folder);
    // Static, so that its address lies in the program's image; a local would be on the stack,
    // which belongs to no module.
    static int inProgram = 0;
    EXPECT_EQ(GetModuleFolder(&inProgram), folder);
    EXPECT_EQ(GetModuleFolder(nullptr), "");
}

}  // namespace
