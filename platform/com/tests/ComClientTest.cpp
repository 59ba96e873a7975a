// The client side against a real server module and the registry store of the test's sandbox.

#include "platform/Registry.h"
#include "platform/com/ComClient.h"
#include "platform/com/tests/TestCounter.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Set by the build. It has to start with '/', or CoGetClassObject turns it down.
const std::string kServer = COM_TEST_SERVER_PATH;
const std::string kClassKey = "CLSID\\" + GuidToString(CLSID_TestCounter);

// RTLD_NOLOAD yields a handle only when the module is already in the process. That handle counts
// as a reference, so it is closed at once; otherwise the check itself would keep the module
// loaded.
bool ServerLoaded() {
    void* handle = dlopen(kServer.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Also used in the middle of a test to replace the module path while the other keys stay as they
// are. A failed ASSERT leaves only this helper, not the test that called it.
void Register(const std::string& serverPath) {
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "ComTest.Counter.1", "", "Test Counter"));
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "ComTest.Counter.1\\CLSID", "", GuidToString(CLSID_TestCounter)));
    // The version-independent ProgID names its current version only.
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "ComTest.Counter\\CurVer", "", "ComTest.Counter.1"));
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, kClassKey + "\\InprocServer32", "", serverPath));
}

class ComClientTest : public ::testing::Test {
protected:
    void SetUp() override { Register(kServer); }
    void TearDown() override {
        RegDeleteTree(HKEY_CLASSES_ROOT, "ComTest.Counter.1");
        RegDeleteTree(HKEY_CLASSES_ROOT, "ComTest.Counter");
        RegDeleteTree(HKEY_CLASSES_ROOT, kClassKey.c_str());
        // Takes the server out of the process between tests, provided the test has released its
        // objects. Without it a module left in the list would make a later ServerLoaded check
        // depend on test order.
        CoFreeUnusedLibraries();
    }
};

TEST_F(ComClientTest, CreatesByProgIdDirectAndThroughCurVer) {
    // The first name has its own CLSID key; the second has none and gets there through CurVer.
    for (const char* progId : {"ComTest.Counter.1", "ComTest.Counter"}) {
        SCOPED_TRACE(progId);
        CLSID clsid = GUID_NULL;
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_TestCounter);

        ITestCounter* counter = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter,
                                   reinterpret_cast<void**>(&counter)),
                  S_OK);
        int total = 0;
        EXPECT_EQ(counter->Add(2, &total), S_OK);
        EXPECT_EQ(counter->Add(3, &total), S_OK);
        // The second Add must build on the first, 2 + 3 = 5, which shows that both calls reached
        // the same object.
        EXPECT_EQ(total, 5);
        counter->Release();
    }
}

TEST_F(ComClientTest, UnusedServerIsFreedAndLiveOneKept) {
    ITestCounter* counter = nullptr;
    // CLSCTX_ALL is accepted because the in-process bit is among its flags.
    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_ITestCounter,
                               reinterpret_cast<void**>(&counter)),
              S_OK);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded());  // an object is alive
    counter->Release();
    // With the object released and the factory already gone since creation, nothing holds the
    // module any more.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());
}

TEST_F(ComClientTest, ProgIdErrors) {
    // This text is read without trouble and fails only when it is parsed as a class id.
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "ComTest.Bad\\CLSID", "", "not a class id"));
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "ComTest.Loop\\CurVer", "", "ComTest.Loop"));
    // The rows fail at different steps. "ComTest.Missing" has neither CLSID nor CurVer; the names
    // with a backslash, with no characters, and with 45 characters against a limit of 39 are
    // refused before any registry read.
    struct Case {
        const char* progId;
        HRESULT expected;
    } cases[] = {
        {"ComTest.Missing", CO_E_CLASSSTRING},
        {"ComTest.Bad", CO_E_CLASSSTRING},
        {"ComTest.Loop", CO_E_CLASSSTRING},          // CurVer to itself: one hop, no class id
        {"CLSID\\{0E8D3B71-52A4-4F6C-9D2E-7A1B3C4D5E60}", CO_E_CLASSSTRING},  // no walking into other keys
        {"", CO_E_CLASSSTRING},
        {"ComTest.ThisNameIsFarLongerThanAnyProgIdMayBe", CO_E_CLASSSTRING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), c.expected);
        // A failed lookup must leave the caller's class id as it was.
        EXPECT_EQ(clsid, GUID_NULL);
    }
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromProgID("ComTest.Counter", nullptr), E_INVALIDARG);
    RegDeleteTree(HKEY_CLASSES_ROOT, "ComTest.Bad");
    RegDeleteTree(HKEY_CLASSES_ROOT, "ComTest.Loop");
}

TEST_F(ComClientTest, ServerPathErrors) {
    // Each path fails one step later than the one before: at the check for a leading '/', at
    // loading, and at the search for DllGetClassObject in a library that does load.
    struct Case {
        const char* what;
        std::string path;
        HRESULT expected;
    } cases[] = {
        {"relative path", "com_test_server.so", CO_E_DLLNOTFOUND},
        {"missing file", "/nonexistent/com_test_server.so", CO_E_DLLNOTFOUND},
        {"not a server", "/lib/x86_64-linux-gnu/libm.so.6", CO_E_ERRORINDLL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register(c.path);
        // Pointing the variable at itself gives it a non-null start, so the null found afterwards
        // proves that the failing call cleared it.
        void* object = &object;
        EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, &object),
                  c.expected);
        EXPECT_EQ(object, nullptr);
    }

    void* object = &object;
    // Creation by class id never looks at the ProgID keys, so removing the class key alone is
    // enough to make the class unregistered.
    RegDeleteTree(HKEY_CLASSES_ROOT, kClassKey.c_str());
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, &object),
              REGDB_E_CLASSNOTREG);
    Register(kServer);
    // The class is registered again here, so this refusal comes from the context alone.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_LOCAL_SERVER, IID_ITestCounter, &object),
              REGDB_E_CLASSNOTREG);
    // The server's own refusals come through unchanged.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory, &object),
              E_NOINTERFACE);
    // Asking for the factory directly does work, so the refusal just above came from the created
    // object and not from the class object.
    ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, IID_IClassFactory, &object), S_OK);
    static_cast<IUnknown*>(object)->Release();
    GUID other = CLSID_TestCounter;
    // Flipping the lowest bit makes a different class id. It is registered to the same module, so
    // the registry lookup succeeds and the module has to refuse the class.
    other.Data1 ^= 1;
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(other) + "\\InprocServer32", "", kServer));
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    // TearDown doesn't know this key, so the test removes it itself.
    RegDeleteTree(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidToString(other)).c_str());
}

TEST_F(ComClientTest, RegistersThroughTheModulesEntryPoints) {
    std::string mark;
    // The module's own entry point writes the mark read below, and the second call with true must
    // take it away again.
    ASSERT_EQ(RegisterServerModule(kServer), S_OK);
    EXPECT_TRUE(RegReadString(HKEY_CLASSES_ROOT, "ComTest.Registered", "", &mark));
    EXPECT_EQ(mark, "yes");
    ASSERT_EQ(RegisterServerModule(kServer, true), S_OK);
    EXPECT_FALSE(RegReadString(HKEY_CLASSES_ROOT, "ComTest.Registered", "", &mark));

    EXPECT_EQ(RegisterServerModule("/nonexistent/module.so"), CO_E_DLLNOTFOUND);
    EXPECT_EQ(RegisterServerModule("/lib/x86_64-linux-gnu/libm.so.6"), CO_E_ERRORINDLL);
    // Each registration call gave its module back, and no object was created here, so the server
    // must not be in the process.
    EXPECT_FALSE(ServerLoaded());
}

}  // namespace
