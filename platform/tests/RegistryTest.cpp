/*
 * Runs the registry calls against real hive files: the fixture makes a fresh folder for each test
 * and points the two environment variables at files inside it. Tests write through opened key
 * handles or through the one-call string and DWORD helpers, and read back by the same routes.
 * Where the bytes on disk matter, they read or parse the hive file directly, or overwrite it
 * between calls to see how the next call reacts. The last test adds other processes and a thread
 * that write to the same hive at once.
 */
#include "platform/Module.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"
#include "TestFolder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hkcu = folder.File("user/HKCU.reg");
        hklm = folder.File("machine/HKLM.reg");
        setenv("VELK_HKCU_PATH", hkcu.c_str(), 1);
        setenv("VELK_HKLM_PATH", hklm.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("VELK_HKCU_PATH");
    }

    static std::string QueryString(HKEY key, const char* name)
    {
        char buf[256] = {};
        DWORD type = 0, size = sizeof buf;
        if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
            return "<none>";
        return std::string(buf, size);
    }

    TestFolder folder;
    std::string hkcu, hklm;
};

TEST_F(RegistryTest, HivePathsFollowTheEnvironment)
{
    EXPECT_EQ(RegHivePath(HKEY_CURRENT_USER), hkcu);
    EXPECT_EQ(RegHivePath(HKEY_LOCAL_MACHINE), hklm);
    // Classes root has no file of its own; it lives inside the machine hive.
    EXPECT_EQ(RegHivePath(HKEY_CLASSES_ROOT), hklm);
    // Without the variable the path falls back to the user's config folder. Only the path is
    // computed here, so the real user hive is not touched.
    unsetenv("VELK_HKCU_PATH");
    EXPECT_EQ(RegHivePath(HKEY_CURRENT_USER), GetUserConfigFolder() + "/velk/HKCU.reg");
}

TEST_F(RegistryTest, KeysAndValuesRoundTrip)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Missing parents are created along with the last key, which is why "Software\\Morlan" later
    // reports REG_OPENED_EXISTING_KEY without having been created by name.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient\\GlobalOption", &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);

    const char text[] = "账号 user";  // GBK bytes and a blank
    ASSERT_EQ(RegSetValueEx(key, "Account", REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    DWORD number = 0xDEADBEEF;
    ASSERT_EQ(RegSetValueEx(key, "Flags", REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
    // Covers each byte value from 0 to 255, so NUL, quotes, line ends and '%' must all survive
    // being stored in the text hive.
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    // A null name means the key's default value; it is read back below under the name "", which
    // must mean the same.
    ASSERT_EQ(RegSetValueEx(key, nullptr, REG_BINARY, reinterpret_cast<const BYTE*>(binary.data()), 256), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Names fold case, and the values come back from the file.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\MORLAN\\velkclient\\globaloption", &key), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key, "ACCOUNT"), std::string(text, sizeof text));
    DWORD type = 0, value = 0, size = 4;
    ASSERT_EQ(RegQueryValueEx(key, "flags", &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 0xDEADBEEFu);
    std::string back(256, '\0');
    size = 256;
    ASSERT_EQ(RegQueryValueEx(key, "", &type, reinterpret_cast<BYTE*>(back.data()), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(back, binary);
    RegCloseKey(key);

    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Morlan", &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    // key still holds the handle closed above, so the null check after this shows that a failed
    // open clears the caller's handle.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nobody", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);

    std::string stored;
    EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\A", "s", "值"));
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, "Software\\A", "S", &stored));
    // Unlike the raw query, this helper hands back the text without its terminating NUL.
    EXPECT_EQ(stored, "值");
    DWORD dword = 0;
    EXPECT_TRUE(RegWriteDword(HKEY_CURRENT_USER, "Software\\A", "d", 42));
    EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, "Software\\A", "d", &dword));
    EXPECT_EQ(dword, 42u);
    EXPECT_FALSE(RegReadDword(HKEY_CURRENT_USER, "Software\\A", "s", &dword));  // wrong type
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, "Software\\A", "none", &stored));
}

TEST_F(RegistryTest, DoubleByteNamesAreNotSplitAtTheirSecondByte)
{
    // 0x81 0x5C is one GBK character whose second byte is the backslash.
    const std::string account = "\xD3\xC3\x81\x5C\xBB\xA7";
    // The name is three characters: D3 C3, 81 5C, BB A7. Splitting at each 0x5C byte would make a
    // key D3 C3 81 with a child BB A7 instead of one key under Logon.
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Logon\\" + account, "v", "1"));
    HKEY logon = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Logon", &logon), ERROR_SUCCESS);
    char name[64];
    DWORD size = sizeof name;
    ASSERT_EQ(RegEnumKeyEx(logon, 0, name, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(name), account);
    // The call above replaced size with the name's length, so the capacity has to be set again
    // before the next one.
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(logon, 1, name, &size), ERROR_NO_MORE_ITEMS);
    RegCloseKey(logon);
    // The file, read afresh, holds the same single key.
    RegNode root;
    // Parsing the file apart from the open registry shows that the name was also written and read
    // back whole, not just held correctly in memory.
    ASSERT_TRUE(RegistryHive::Parse(TestFolder::Read(hkcu), &root));
    RegNode* node = root.Child("Software")->Child("Logon");
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_NE(node->Child(account), nullptr);
}

TEST_F(RegistryTest, QuerySizeRules)
{
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "K", "v", "hello"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "K", &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "v", &type, nullptr, &size), ERROR_SUCCESS);  // null data asks the size
    EXPECT_EQ(size, 6u);                                                         // with the NUL
    EXPECT_EQ(type, REG_SZ);
    char small[3] = {};
    size = sizeof small;
    // A buffer that is too small still gets the needed size, 6 instead of the 3 passed in, so a
    // caller can allocate and retry.
    EXPECT_EQ(RegQueryValueEx(key, "v", &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    char exact[6];
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, reinterpret_cast<BYTE*>(exact), &size), ERROR_SUCCESS);
    EXPECT_STREQ(exact, "hello");
    // Data without a size is refused, since the call could not know how much the buffer holds. A
    // null type is fine, as the query above shows.
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, reinterpret_cast<BYTE*>(exact), nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(key, "missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, Enumeration)
{
    // Created out of order on purpose. '_' is 0x5F, between 'Z' (0x5A) and 'a' (0x61), so it sorts
    // last only when names are folded to upper case; folding to lower case would put it first.
    for (const char* name : {"beta", "Alpha", "_under", "Gamma"}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (std::string("Software\\List\\") + name).c_str(), &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    HKEY list = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\List", &list), ERROR_SUCCESS);
    std::vector<std::string> names;
    char name[64];
    DWORD size = sizeof name;
    // size is capacity going in and length coming out, so each round restores it. Otherwise
    // "Alpha" would leave 5, "beta" would just fit and leave 4, and "Gamma", which needs 6, would
    // end the loop early.
    for (DWORD i = 0; RegEnumKeyEx(list, i, name, &size) == ERROR_SUCCESS; ++i, size = sizeof name) {
        EXPECT_EQ(size, std::strlen(name));
        names.push_back(name);
    }
    // Sorted without case as Windows does (upper-cased, so '_' comes after the letters); case kept.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Gamma", "_under"}));
    size = 4;  // "beta" needs 5 with its NUL
    EXPECT_EQ(RegEnumKeyEx(list, 1, name, &size), ERROR_MORE_DATA);
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(list, 4, name, &size), ERROR_NO_MORE_ITEMS);

    // Values come in the order they were made.
    for (const char* v : {"z", "a", "m"})
        ASSERT_EQ(RegSetValueEx(list, v, REG_SZ, reinterpret_cast<const BYTE*>(v), 2), ERROR_SUCCESS);
    std::string order;
    for (DWORD i = 0;; ++i) {
        char vname[8];
        DWORD vsize = sizeof vname, type = 0, dsize = 0;
        LONG rc = RegEnumValue(list, i, vname, &vsize, &type, nullptr, &dsize);
        // Only the end of the list leaves the loop; any other error fails the assertion below
        // instead of passing as a shorter list.
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(dsize, 2u);
        order += vname;
    }
    EXPECT_EQ(order, "zam");
    char data[1];
    // One byte of room for a two-byte value: the name fits, but the data does not, and dsize then
    // reports the 2 bytes needed.
    DWORD vsize = 8, dsize = sizeof data;
    char vname[8];
    EXPECT_EQ(RegEnumValue(list, 0, vname, &vsize, nullptr, reinterpret_cast<BYTE*>(data), &dsize), ERROR_MORE_DATA);
    EXPECT_EQ(dsize, 2u);
    RegCloseKey(list);
}

TEST_F(RegistryTest, Deletion)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Del\\Child\\Grandchild", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Del", "v", "x"));
    HKEY del = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Del", &del), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteValue(del, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(del, "v"), ERROR_FILE_NOT_FOUND);
    // RegDeleteKey removes only keys without subkeys, so Grandchild has to go before Child could.
    EXPECT_EQ(RegDeleteKey(del, "Child"), ERROR_ACCESS_DENIED);  // has a subkey
    EXPECT_EQ(RegDeleteKey(del, "child\\grandchild"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(del, "Child\\Grandchild"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);  // never the hive root

    ASSERT_EQ(RegCreateKeyEx(del, "Child\\A\\B", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Del", "keep", "x"));
    // With no subkey named, the subkeys and values go but the key stays, so del remains usable and
    // can take new children below.
    EXPECT_EQ(RegDeleteTree(del, nullptr), ERROR_SUCCESS);  // empties the key itself
    char name[16];
    DWORD size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(del, 0, name, &size), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(QueryString(del, "keep"), "<none>");

    // key is left open across the deletion, so that the checks below cover a handle to a
    // descendant of the deleted key as well as one to the key itself.
    ASSERT_EQ(RegCreateKeyEx(del, "X\\Y", &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Del"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Del"), ERROR_FILE_NOT_FOUND);
    // Handles to what was deleted say so.
    DWORD v = 1;
    EXPECT_EQ(RegSetValueEx(key, "v", REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueEx(del, "v", nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(key);
    RegCloseKey(del);
    // A handle to a deleted key still has to be closed, and closing it ends it: the second close
    // finds no such handle.
    EXPECT_EQ(RegCloseKey(del), ERROR_INVALID_HANDLE);
    // The address of a local variable was never given out as a key, and must produce an error, not
    // be used as one.
    EXPECT_EQ(RegQueryValueEx(reinterpret_cast<HKEY>(&v), "v", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ClassesRootIsMachineClasses)
{
    // Classes root is another name for Software\\Classes in the machine hive, so a value written
    // through one is readable through the other.
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "VelkComm.CCommunication\\CLSID", "", "{GUID}"));
    std::string value;
    EXPECT_TRUE(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Classes\\VelkComm.CCommunication\\CLSID", "", &value));
    EXPECT_EQ(value, "{GUID}");
    EXPECT_TRUE(std::filesystem::exists(hklm));
    // Only the machine hive was written, so no user hive file may appear.
    EXPECT_FALSE(std::filesystem::exists(hkcu));
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, "VelkComm.CCommunication"), ERROR_SUCCESS);
    EXPECT_FALSE(RegReadString(HKEY_CLASSES_ROOT, "VelkComm.CCommunication\\CLSID", "", &value));
}

TEST_F(RegistryTest, CorruptHiveIsKeptAndRefused)
{
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\A", "v", "stored"));
    std::string good = TestFolder::Read(hkcu);
    // The last two entries append one bad line to a sound hive, so a single unreadable record must
    // refuse the whole file rather than be skipped.
    const std::string corruptions[] = {
        "garbage\n",
        good.substr(0, good.size() - 3),   // cut short
        good + "V \"x\" 1 \"%zz\"\n",      // bad escape
        good + "unknown record\n",
    };
    for (const std::string& bytes : corruptions) {
        SCOPED_TRACE(bytes);
        // The file changes behind the registry's back after a successful write, so the calls below
        // must notice the new content rather than answer from what was loaded earlier.
        TestFolder::Write(hkcu, bytes);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\A", &key), ERROR_BADDB);
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\B", &key), ERROR_BADDB);
        EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, "Software\\A", "v", "new"));
        // The refused create and write must leave the damaged bytes exactly as they were, so
        // nothing recoverable is lost.
        EXPECT_EQ(TestFolder::Read(hkcu), bytes);
    }
    // Refusal is not remembered: once sound bytes are back, the next read succeeds.
    TestFolder::Write(hkcu, good);
    std::string value;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, "Software\\A", "v", &value));
    EXPECT_EQ(value, "stored");
}

TEST_F(RegistryTest, UnwritableHiveReportsAndKeepsNothingHalfDone)
{
    // A regular file stands where the hive's folder should be, so creating the hive fails even for
    // root, whom permission bits would not stop.
    TestFolder::Write(folder.File("plainfile"), "x");
    setenv("VELK_HKCU_PATH", folder.File("plainfile/HKCU.reg").c_str(), 1);
    HKEY key = nullptr;
    EXPECT_NE(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A", &key), ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(TestFolder::Read(folder.File("plainfile")), "x");
}

TEST_F(RegistryTest, TwoProcessesAndAThreadWritingAtOnceLoseNothing)
{
    const std::string helper = GetProgramFolder() + "platform_test_helper";
    const int count = 150;
    // The arguments carry no hive path, so the helpers depend on inheriting VELK_HKCU_PATH to
    // reach the same file.
    auto first = Process::Start({helper, "reg-write", "p1", std::to_string(count)});
    auto second = Process::Start({helper, "reg-write", "p2", std::to_string(count)});
    ASSERT_TRUE(first && second);
    std::thread local([&] {
        for (int i = 0; i < count; ++i)
            RegWriteDword(HKEY_CURRENT_USER, "Software\\Race", "t-" + std::to_string(i), static_cast<DWORD>(i));
    });
    local.join();
    // Both helpers must have finished before the values are read, or a write still to come would
    // look like a lost one.
    ASSERT_TRUE(first->Wait(60000));
    ASSERT_TRUE(second->Wait(60000));
    EXPECT_EQ(first->ExitCode(), 0);
    EXPECT_EQ(second->ExitCode(), 0);
    for (const char* tag : {"p1", "p2", "t"}) {
        for (int i = 0; i < count; ++i) {
            // Starts outside the written range of 0 to 149, so a read that leaves it untouched
            // cannot match.
            DWORD value = 0xFFFF;
            ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, "Software\\Race", std::string(tag) + "-" + std::to_string(i), &value))
                << tag << i;
            EXPECT_EQ(value, static_cast<DWORD>(i));
        }
    }
}

}  // namespace
