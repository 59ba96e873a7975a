// Registration of the real module writes exactly its keys, and unregistration removes exactly
// those, in the registry store of the test's sandbox.

#include "platform/Registry.h"
#include "platform/com/ComClient.h"
#include "velk_comm/ICComm.h"
#include "velk_comm/tests/FakeHall.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Both ids are spelled out instead of being built from the constants in the headers, so a changed
// constant shows up as a mismatch.
const std::string kClass = "CLSID\\{932900E8-B45E-4726-8BC4-523BB66CCDFD}";
const std::string kTypeLib = "TypeLib\\{000B4473-D737-4B01-97D4-9D7B5DAAADE8}";

// The expected registry values contain this path, so it is made absolute and free of symbolic
// links. realpath fails when the file does not exist; the unresolved path is then returned and the
// test fails at registration, where the cause is visible.
std::string ModulePath() {
    char resolved[PATH_MAX];
    std::string path = BinFolder() + "VelkComm.so";
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// Every key and value below HKCR\path as "sub\key|name=value" ("" for a key's default value).
void Dump(const std::string& path, const std::string& relative, std::set<std::string>* out) {
    HKEY key = nullptr;
    // A key that cannot be opened adds nothing, so a missing key and an empty one give the same
    // dump. Tests that must tell them apart look at the parent's dump or at TopLevelKeys.
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), &key) != 0) return;
    char name[256];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof(name);
        // One byte is held back for the terminator written below, since registry data need not end
        // in a zero.
        DWORD dataSize = sizeof(data) - 1;
        DWORD type = 0;
        if (RegEnumValue(key, i, name, &nameSize, &type, data, &dataSize) != 0) break;
        data[dataSize] = 0;
        out->insert(relative + "|" + std::string(name, nameSize) + "=" + reinterpret_cast<char*>(data));
    }
    // The names are gathered first and the key is closed before descending, so only one handle is
    // open at a time however deep the tree is.
    std::set<std::string> subkeys;
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof(name);
        if (RegEnumKeyEx(key, i, name, &nameSize) != 0) break;
        subkeys.insert(std::string(name, nameSize));
    }
    RegCloseKey(key);
    for (const std::string& sub : subkeys) {
        // The trailing backslash marks a key, so a key without values still appears. Below "1.0",
        // the subkey "0" is recorded as "1.0\0\", and its own subkeys are dumped relative to
        // "1.0\0".
        out->insert(relative + (relative.empty() ? "" : "\\") + sub + "\\");
        Dump(path + "\\" + sub, relative + (relative.empty() ? "" : "\\") + sub, out);
    }
}

std::set<std::string> Dump(const std::string& path) {
    std::set<std::string> out;
    Dump(path, "", &out);
    return out;
}

// Dumps the whole root and keeps the entries whose first backslash is also their last character:
// "CLSID\" stays, while "CLSID\{...}\" and a value such as "CLSID|=x" are dropped. No entry is
// empty, because each holds at least a "|=" or a backslash, so back() is valid.
std::set<std::string> TopLevelKeys() {
    std::set<std::string> out;
    for (const std::string& entry : Dump(""))
        if (entry.back() == '\\' && entry.find('\\') == entry.size() - 1) out.insert(entry);
    return out;
}

class RegistrationTest : public ::testing::Test {
protected:
    // Removes the shared CLSID and TypeLib roots whole, not just the module's keys, which is
    // acceptable only in a sandboxed store. The exact comparisons of top-level keys depend on it:
    // leftovers of one test would fail the next.
    void TearDown() override {
        for (const char* key : {"VelkComm.CCommunication.1", "VelkComm.CCommunication", "CLSID", "TypeLib"})
            RegDeleteTree(HKEY_CLASSES_ROOT, key);
    }
};

// Compares complete dumps instead of looking up single values, so one extra key or value fails as
// surely as a missing one. A new registry entry in the module has to be added here as well.
TEST_F(RegistrationTest, WritesExactlyTheClassProgIdsAndTypeLibrary) {
    ASSERT_EQ(RegisterServerModule(ModulePath()), S_OK);
    const std::string path = ModulePath();
    // HELPDIR is expected to hold the module's folder without the final slash: "/out/VelkComm.so"
    // gives "/out".
    const std::string folder = path.substr(0, path.rfind('/'));

    EXPECT_EQ(TopLevelKeys(), (std::set<std::string>{"CLSID\\", "TypeLib\\", "VelkComm.CCommunication.1\\",
                                                      "VelkComm.CCommunication\\"}));
    EXPECT_EQ(Dump("VelkComm.CCommunication.1"),
              (std::set<std::string>{"|=CCommunication Class", "CLSID\\",
                                     "CLSID|={932900E8-B45E-4726-8BC4-523BB66CCDFD}"}));
    EXPECT_EQ(Dump("VelkComm.CCommunication"),
              (std::set<std::string>{"|=CCommunication Class", "CLSID\\",
                                     "CLSID|={932900E8-B45E-4726-8BC4-523BB66CCDFD}", "CurVer\\",
                                     "CurVer|=VelkComm.CCommunication.1"}));
    EXPECT_EQ(Dump(kClass), (std::set<std::string>{
                                "|=CCommunication Class",
                                "InprocServer32\\",
                                "InprocServer32|=" + path,
                                "InprocServer32|ThreadingModel=Apartment",
                                "ProgID\\",
                                "ProgID|=VelkComm.CCommunication.1",
                                "TypeLib\\",
                                "TypeLib|={000B4473-D737-4B01-97D4-9D7B5DAAADE8}",
                                "VersionIndependentProgID\\",
                                "VersionIndependentProgID|=VelkComm.CCommunication",
                            }));
    EXPECT_EQ(Dump(kTypeLib), (std::set<std::string>{
                                  "1.0\\",
                                  "1.0|=VelkComm 1.0 Type Library",
                                  "1.0\\0\\",
                                  "1.0\\0\\win32\\",
                                  "1.0\\0\\win32|=" + path,
                                  "1.0\\FLAGS\\",
                                  "1.0\\FLAGS|=0",
                                  "1.0\\HELPDIR\\",
                                  "1.0\\HELPDIR|=" + folder,
                              }));

    // Both ProgIDs lead to the class.
    for (const char* progId : {VELKCOMM_PROGID, VELKCOMM_PROGID_INDEPENDENT}) {
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_CCommunication);
    }
}

// Registration has to replace the class key rather than merge into it. The planted server path
// must be overwritten and the planted Stale subkey must be gone, and registering a second time
// over the fresh keys must succeed too.
TEST_F(RegistrationTest, RegisteringAgainRewritesTheClassKey) {
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, kClass + "\\InprocServer32", "", "/old/place/VelkComm.so"));
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, kClass + "\\Stale", "", "left from before"));
    ASSERT_EQ(RegisterServerModule(ModulePath()), S_OK);
    ASSERT_EQ(RegisterServerModule(ModulePath()), S_OK);
    std::string server;
    ASSERT_TRUE(RegReadString(HKEY_CLASSES_ROOT, kClass + "\\InprocServer32", "", &server));
    EXPECT_EQ(server, ModulePath());
    EXPECT_EQ(Dump(kClass).count("Stale\\"), 0u);
}

// Unregistration has to remove a shared key only when nothing of others remains below it. The test
// plants a foreign key at each such place, unregisters, then removes the foreign keys and repeats
// the round.
TEST_F(RegistrationTest, UnregisteringRemovesOursAndKeepsTheRest) {
    // Keys of others beside and below ours.
    const std::string otherClass = "CLSID\\{00000000-1111-2222-3333-444444444444}";
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, otherClass, "", "Another Class"));
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, kTypeLib + "\\2.0", "", "A later library"));
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "VelkComm.CCommunication\\Shell", "", "someone else's"));
    ASSERT_EQ(RegisterServerModule(ModulePath()), S_OK);

    ASSERT_EQ(RegisterServerModule(ModulePath(), true), S_OK);
    // The version-independent ProgID survives because of the foreign Shell subkey, while the
    // versioned one, which has no foreign content, is gone.
    EXPECT_EQ(TopLevelKeys(), (std::set<std::string>{"CLSID\\", "TypeLib\\", "VelkComm.CCommunication\\"}));
    EXPECT_EQ(Dump("CLSID"), (std::set<std::string>{"{00000000-1111-2222-3333-444444444444}\\",
                                                   "{00000000-1111-2222-3333-444444444444}|=Another Class"}));
    EXPECT_EQ(Dump(kTypeLib), (std::set<std::string>{"2.0\\", "2.0|=A later library"}));
    EXPECT_EQ(Dump("VelkComm.CCommunication"), (std::set<std::string>{"Shell\\", "Shell|=someone else's"}));

    // Again, with nothing of ours left: no failure, nothing else touched.
    EXPECT_EQ(RegisterServerModule(ModulePath(), true), S_OK);
    // The two entries are the key "2.0\" and its default value.
    EXPECT_EQ(Dump(kTypeLib).size(), 2u);

    // Without others' keys, the version-independent ProgID and the library id go too.
    RegDeleteTree(HKEY_CLASSES_ROOT, "VelkComm.CCommunication\\Shell");
    RegDeleteTree(HKEY_CLASSES_ROOT, (kTypeLib + "\\2.0").c_str());
    ASSERT_EQ(RegisterServerModule(ModulePath()), S_OK);
    ASSERT_EQ(RegisterServerModule(ModulePath(), true), S_OK);
    EXPECT_EQ(TopLevelKeys(), (std::set<std::string>{"CLSID\\", "TypeLib\\"}));
    // TopLevelKeys has just shown that TypeLib itself still exists, so an empty dump here means an
    // empty key, not a missing one.
    EXPECT_TRUE(Dump("TypeLib").empty());
}

// dlsym on a handle also searches the libraries the module depends on, so a null result means that
// none of them exports the name either. The C++ functions are listed by their mangled names,
// because that is how the symbol table stores them; after a change of signature the old name would
// be absent anyway and its check would prove nothing.
TEST(VelkCommModule, ExportsOnlyItsFourEntryPoints) {
    void* module = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(dlsym(module, name), nullptr) << name;
    // The module's own state and the code it links stay private.
    for (const char* name : {"g_NamedPipeClientHelper", "_Z20LoadPipeClientEnginev", "_Z17GetModuleFilePathB5cxx11v",
                             "_ZN9ComModule12CanUnloadNowEv", "_Z11DebugOutputPKc"})
        EXPECT_EQ(dlsym(module, name), nullptr) << name;
    dlclose(module);
}

}  // namespace
