// The module carries its type library as resource TYPELIB 1, the registered keys lead to that
// module, and the library describes the class and interface that the bridge really has.

#include "platform/Module.h"
#include "platform/Registry.h"
#include "platform/Resource.h"
#include "platform/com/ComClient.h"
#include "platform/com/ComErrors.h"
#include "velk_comm/ICComm.h"
#include "velk_comm/Registration.h"
#include "velk_comm/tests/FakeHall.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What an MSFT type library says about one function, one type and the library.
struct Function {
    std::string name;
    // The -1 here and in TypeInfo's kind matches no real slot or kind, so a field that was never
    // read cannot pass a comparison by chance.
    int vtableOffset = -1;
    std::vector<std::pair<std::string, int>> params;  // name, PARAMFLAG_F* bits
};

struct TypeInfo {
    int kind = -1;  // TKIND_*
    GUID id = GUID_NULL;
    DWORD flags = 0;  // TYPEFLAG_*
    std::string name, help;
    int vtableSize = 0;
    std::vector<Function> functions;
};

// Holds copies of everything it describes, so it stays usable after the module that supplied the
// bytes is unloaded.
struct Library {
    GUID id = GUID_NULL;
    DWORD version = 0;  // major in the low word
    std::string name, help;
    std::vector<TypeInfo> types;
};

constexpr int TKIND_INTERFACE = 3;
constexpr int TKIND_COCLASS = 5;
constexpr DWORD TYPEFLAG_FCANCREATE = 0x2;
constexpr DWORD TYPEFLAG_FDUAL = 0x40;
constexpr DWORD TYPEFLAG_FOLEAUTOMATION = 0x100;
// Parameter flags are compared for equality, not tested bit by bit, so an additional flag on a
// parameter fails the test.
constexpr int IN = 1, OUT = 2;

// Reads the MSFT format; any offset outside the bytes fails the test instead of reading past them.
class MsftReader {
public:
    // Keeps only a view of the bytes, so the module that holds them must stay loaded until Read
    // returns.
    explicit MsftReader(std::span<const BYTE> bytes) : m_bytes(bytes) {}

    Library Read() {
        Library lib;
        // The size check covers the fixed 0x54-byte header. On failure an empty Library is
        // returned and the test runs on, so the caller's own expectations fail as well.
        if (m_bytes.size() < 0x54 || std::memcmp(m_bytes.data(), "MSFT", 4) != 0) {
            ADD_FAILURE() << "no MSFT header";
            return lib;
        }
        const DWORD count = U32(0x20);
        // The segment table follows the header, an optional extra field of 4 bytes and one 4-byte
        // offset per type. With two types it starts at 0x5c, or at 0x60 when flag 0x100 is set.
        size_t table = 0x54 + ((U32(0x14) & 0x100) ? 4 : 0) + 4 * count;
        // Must run before any call of Guid, Name or String, which add their offsets to these
        // segment starts. Of each 16-byte entry only the first field, the start, is needed.
        // Segment 0 holds the type records, 5 the GUIDs, 7 the names and 8 the strings.
        for (int i = 0; i < 15; ++i) m_segments[i] = U32(table + 16 * i);
        lib.id = Guid(U32(0x08));
        lib.version = U32(0x18);
        lib.help = String(U32(0x24));
        lib.name = Name(U32(0x38));
        for (DWORD i = 0; i < count && !m_failed; ++i) lib.types.push_back(ReadType(m_segments[0] + i * 0x64));
        return lib;
    }

private:
    TypeInfo ReadType(size_t at) {
        TypeInfo type;
        type.kind = static_cast<int>(U32(at) & 0xF);
        type.id = Guid(U32(at + 0x2c));
        type.flags = U32(at + 0x30);
        type.name = Name(U32(at + 0x34));
        type.help = String(U32(at + 0x3c));
        // The size is in the upper half of the field: 0x001C0000 gives 28.
        type.vtableSize = static_cast<int16_t>(U32(at + 0x4c) >> 16);
        // One field packs both counts, functions in the low half and variables in the high half.
        // The variables are not read, but their number is needed to find the function names.
        const int functions = static_cast<int>(U32(at + 0x18) & 0xFFFF);
        const int variables = static_cast<int>(U32(at + 0x18) >> 16);
        // Without functions there is no member block to follow, as for a class that only lists
        // interfaces.
        if (functions == 0) return type;
        // Function records, then the member ids, the names and the record offsets.
        const size_t block = U32(at + 0x04);
        const size_t records = U32(block);
        size_t record = block + 4;
        for (int i = 0; i < functions && !m_failed; ++i) {
            Function function;
            const size_t length = U32(record) & 0xFFFF;
            function.vtableOffset = static_cast<int16_t>(U32(record + 12) & 0xFFFF);
            const int args = static_cast<int16_t>(U32(record + 20) & 0xFFFF);
            // Behind the 4-byte size and the records come one id per member and then one name per
            // member, functions first. With 4 functions and no variables, the first name is at
            // block + records + 20: 4 bytes of size and 16 of ids.
            function.name = Name(U32(block + records + 4 * (functions + variables + i + 1)));
            for (int a = 0; a < args; ++a) {
                // Parameters are the last part of a record, 12 bytes each, and the part before
                // them varies in length, so they are located from the end. With 3 parameters they
                // start 36, 24 and 12 bytes before the end of the record.
                size_t param = record + length - 12 * (args - a);
                function.params.emplace_back(Name(U32(param + 4)), static_cast<int>(U32(param + 8)));
            }
            type.functions.push_back(function);
            record += length;
        }
        return type;
    }

    DWORD U32(size_t at) {
        // The first comparison has to come first: with an offset past the end, the unsigned
        // subtraction would wrap to a huge number and pass the second. In 100 bytes, offset 96 is
        // the last one accepted.
        if (at > m_bytes.size() || m_bytes.size() - at < 4) return Fail(at);
        DWORD value;
        std::memcpy(&value, m_bytes.data() + at, 4);
        return value;
    }
    // Reports only the first bad offset, since later ones usually follow from it. The 0 it returns
    // lets the caller finish its expression, and m_failed then ends the loops over types and
    // functions.
    DWORD Fail(size_t at) {
        if (!m_failed) ADD_FAILURE() << "offset " << at << " outside the library";
        m_failed = true;
        return 0;
    }
    GUID Guid(DWORD offset) {
        size_t at = m_segments[5] + offset;
        GUID guid = GUID_NULL;
        if (at > m_bytes.size() || m_bytes.size() - at < sizeof guid) return Fail(at), guid;
        std::memcpy(&guid, m_bytes.data() + at, sizeof guid);
        return guid;
    }
    // Name table entry: href, hash link, length in the low byte, then the characters.
    std::string Name(DWORD offset) { return Text(m_segments[7] + offset + 12, U32(m_segments[7] + offset + 8) & 0xFF); }
    // String table entry: a 16-bit length, then the characters; -1 for none.
    std::string String(DWORD offset) {
        if (offset == 0xFFFFFFFF) return {};
        return Text(m_segments[8] + offset + 2, U32(m_segments[8] + offset) & 0xFFFF);
    }
    std::string Text(size_t at, size_t length) {
        if (at > m_bytes.size() || m_bytes.size() - at < length) return Fail(at), std::string();
        return std::string(reinterpret_cast<const char*>(m_bytes.data() + at), length);
    }

    std::span<const BYTE> m_bytes;
    DWORD m_segments[15] = {};
    bool m_failed = false;
};

// The result points into lib, so it is valid only while lib exists and its types are unchanged.
const TypeInfo* Find(const Library& lib, const std::string& name) {
    for (const TypeInfo& type : lib.types)
        if (type.name == name) return &type;
    return nullptr;
}

std::string ModulePath() {
    char resolved[PATH_MAX];
    std::string path = BinFolder() + "VelkComm.so";
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// A missing value is reported with its path but does not stop the test; the empty string returned
// makes the following lookups fail too.
std::string Read(const std::string& path) {
    std::string value;
    EXPECT_TRUE(RegReadString(HKEY_CLASSES_ROOT, path, "", &value)) << path;
    return value;
}

class TypeLibTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* key : {"VelkComm.CCommunication.1", "VelkComm.CCommunication", "CLSID", "TypeLib"})
            RegDeleteTree(HKEY_CLASSES_ROOT, key);
    }
};

// Each lookup uses the text found by the one before, as a client does that knows only the ProgID.
// Comparing only the final paths would not show which link is broken, so the ids on the way are
// checked as well.
TEST_F(TypeLibTest, RegisteredKeysLeadToTheModuleThatCarriesTheLibrary) {
    ASSERT_EQ(RegisterServerModule(ModulePath()), S_OK);

    // From the ProgID to the class, from the class to its library, from there to a module.
    std::string clsid = Read(std::string(VELKCOMM_PROGID) + "\\CLSID");
    std::string libid = Read("CLSID\\" + clsid + "\\TypeLib");
    std::string server = Read("CLSID\\" + clsid + "\\InprocServer32");
    std::string holder = Read("TypeLib\\" + libid + "\\1.0\\0\\win32");
    EXPECT_EQ(clsid, GuidToString(CLSID_CCommunication));
    EXPECT_EQ(libid, GuidToString(LIBID_VELKCOMMLib));
    EXPECT_EQ(holder, server);
    EXPECT_EQ(holder, ModulePath());

    ModuleHandle module = LoadModule(holder.c_str());
    ASSERT_NE(module, nullptr) << GetModuleError();
    std::span<const BYTE> bytes = FindModuleResource(module, "TYPELIB", 1);
    // Guards the begin() + 4 below, which would be invalid on a shorter or missing resource.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MSFT");
    Library lib = MsftReader(bytes).Read();
    EXPECT_EQ(lib.id, LIBID_VELKCOMMLib);
    EXPECT_EQ(GuidToString(lib.id), libid);
    EXPECT_EQ(lib.version, 1u);  // 1.0
    EXPECT_EQ(lib.name, "VELKCOMMLib");
    EXPECT_EQ(lib.help, "VelkComm 1.0 Type Library");
    EXPECT_TRUE(FreeModule(module));
}

TEST_F(TypeLibTest, DescribesTheCreatableClassAndItsCustomInterface) {
    ModuleHandle module = LoadModule(ModulePath().c_str());
    ASSERT_NE(module, nullptr) << GetModuleError();
    Library lib = MsftReader(FindModuleResource(module, "TYPELIB", 1)).Read();

    const TypeInfo* coclass = Find(lib, "CCommunication");
    ASSERT_NE(coclass, nullptr);
    EXPECT_EQ(coclass->kind, TKIND_COCLASS);
    EXPECT_EQ(coclass->id, CLSID_CCommunication);
    EXPECT_TRUE(coclass->flags & TYPEFLAG_FCANCREATE);
    EXPECT_EQ(coclass->help, "CCommunication Class");

    const TypeInfo* comm = Find(lib, "ICComm");
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ(comm->kind, TKIND_INTERFACE);
    EXPECT_EQ(comm->id, IID_ICComm);
    // The interface is a plain custom one, so neither flag may be set; either would promise
    // clients something about its types or about IDispatch.
    EXPECT_FALSE(comm->flags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)) << comm->flags;
    EXPECT_EQ(comm->help, "ICCommunication Interface");
    EXPECT_EQ(comm->vtableSize, 7 * 4);  // IUnknown's three slots and the bridge's four, 32-bit

    const std::vector<std::pair<std::string, int>> compute = {
        {"iGlobalID", IN}, {"iFuncID", IN},        {"pInArray", IN},   {"iInLength", IN},
        {"pOutArray", OUT}, {"pOutLength", OUT}, {"pErrorCode", OUT}, {"pErrorInfo", OUT}};
    // Offsets are in bytes with 4-byte slots: the first own method follows IUnknown's three, at 3
    // * 4 = 12, and the last is at 24, so the table ends at 28, the size checked above. The order
    // is the vtable order and must not change.
    const std::vector<Function> expected = {
        {"ApplyResource", 12, {{"iGlobalID", IN}, {"iThreadNum", IN}, {"pErrorCode", OUT}, {"pErrorInfo", OUT}}},
        {"Compute", 16, compute},
        {"ReleaseResource", 20, {{"iGlobalID", IN}, {"pErrorCode", OUT}, {"pErrorInfo", OUT}}},
        {"DirectCompute", 24, compute},
    };
    // Has to stop the test on a mismatch, because the loop indexes both lists by the expected
    // size.
    ASSERT_EQ(comm->functions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(comm->functions[i].name, expected[i].name);
        EXPECT_EQ(comm->functions[i].vtableOffset, expected[i].vtableOffset) << expected[i].name;
        EXPECT_EQ(comm->functions[i].params, expected[i].params) << expected[i].name;
    }
    EXPECT_TRUE(FreeModule(module));
}

// Covers an existing module that lacks the resource and a file that does not exist; both must give
// the same error. The two lookups check that registration was refused before the library's or the
// class's path was written, so a failure leaves no entry pointing at an unusable module.
TEST_F(TypeLibTest, ModuleWithoutTheLibraryIsNotRegistered) {
    for (const std::string& path : {BinFolder() + "Pipekit.so", BinFolder() + "NoSuchModule.so"}) {
        EXPECT_EQ(RegisterCommunicationServer(path), SELFREG_E_TYPELIB) << path;
        std::string value;
        EXPECT_FALSE(RegReadString(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(LIBID_VELKCOMMLib) + "\\1.0\\0\\win32",
                                   "", &value));
        EXPECT_FALSE(RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(CLSID_CCommunication) + "\\InprocServer32",
                                   "", &value));
    }
}

}  // namespace
