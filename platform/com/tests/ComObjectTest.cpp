// Objects, aggregation and class factories of the server side, in process.

#include "platform/com/ClassFactory.h"
#include "platform/com/ComObject.h"
#include "platform/com/tests/TestCounter.h"

#include <gtest/gtest.h>

namespace {

// {A9E1C0D2-3B4F-4A5E-8C7D-6E5F4A3B2C1D}
constexpr IID IID_ITestName{0xA9E1C0D2, 0x3B4F, 0x4A5E, {0x8C, 0x7D, 0x6E, 0x5F, 0x4A, 0x3B, 0x2C, 0x1D}};
// {11111111-2222-3333-4444-555555555555}
constexpr IID IID_Unknown{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// The protected destructor keeps callers from deleting an object through this interface; they have
// to use Release.
struct ITestName : IUnknown {
    virtual const char* Name() = 0;

protected:
    ~ITestName() = default;
};

// Counts living Counter objects, whether stand-alone or aggregated, so that TearDown can detect a
// leak.
int g_alive = 0;

// Two interfaces on one object, so identity and multiple inheritance are covered.
class Counter : public ITestCounter, public ITestName {
public:
    Counter() { ++g_alive; }
    virtual ~Counter() { --g_alive; }
    // The casts matter because the result is a void pointer: the two bases lie at different
    // addresses, and the caller will use the pointer as exactly the interface it asked for.
    // IUnknown is a base twice over, so it is always answered through ITestCounter, which gives
    // the object a single identity.
    void* FindInterface(REFIID iid) {
        if (iid == IID_IUnknown || iid == IID_ITestCounter) return static_cast<ITestCounter*>(this);
        if (iid == IID_ITestName) return static_cast<ITestName*>(this);
        return nullptr;
    }
    HRESULT Add(int amount, int* total) override {
        m_total += amount;
        *total = m_total;
        return S_OK;
    }
    const char* Name() override { return "counter"; }

private:
    int m_total = 0;
};

// An outer object that aggregates a Counter and shows it as its own.
class Outer final : public IUnknown {
public:
    // Must succeed before the object is asked for anything but IUnknown, since QueryInterface
    // passes such requests to m_inner. Asking for IID_IUnknown returns the inner object's own
    // unknown, the one whose count this object owns.
    HRESULT Init() { return CreateComInstance<Counter>(this, IID_IUnknown, reinterpret_cast<void**>(&m_inner)); }
    ~Outer() {
        // Null when Init was never called, as in the test that builds an Outer on the stack.
        if (m_inner) m_inner->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // The inner object finds the interface but counts the new reference on this object, so
        // nothing is added here.
        return m_inner->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    // Starts at 1, so whoever creates the object already owns a reference and ends it with
    // Release.
    ULONG refs = 1;
    IUnknown* m_inner = nullptr;
};

class ComObjectTest : public ::testing::Test {
protected:
    // The lock count is shared by all tests in this process, so a leftover from an earlier one
    // would spoil the numbers checked here.
    void SetUp() override { ASSERT_EQ(ComModule::GetLockCount(), 0); }
    void TearDown() override {
        EXPECT_EQ(g_alive, 0);
        EXPECT_EQ(ComModule::GetLockCount(), 0);
    }
};

TEST_F(ComObjectTest, CountsReferencesAndDiesOnLastRelease) {
    ITestCounter* counter = nullptr;
    ASSERT_EQ(CreateComInstance<Counter>(nullptr, IID_ITestCounter, reinterpret_cast<void**>(&counter)), S_OK);
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(ComModule::GetLockCount(), 1);

    ITestName* name = nullptr;
    ASSERT_EQ(counter->QueryInterface(IID_ITestName, reinterpret_cast<void**>(&name)), S_OK);
    EXPECT_STREQ(name->Name(), "counter");

    // One identity whichever interface is asked.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(name->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);

    // Non-null at the start, so the check for null below shows that QueryInterface reset it.
    void* none = &none;
    EXPECT_EQ(counter->QueryInterface(IID_Unknown, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(counter->QueryInterface(IID_ITestName, nullptr), E_POINTER);

    // Four references are held at this point, by counter, name, a and b, so the releases count
    // down 3, 2, 1, 0 and only the last destroys the object.
    EXPECT_EQ(a->Release(), 3u);
    EXPECT_EQ(b->Release(), 2u);
    EXPECT_EQ(name->Release(), 1u);
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(counter->Release(), 0u);
}

TEST_F(ComObjectTest, RefusedInterfaceLeavesNoObject) {
    void* object = &object;
    // The object is built before its interface is refused. Its temporary reference was the only
    // one, so it is destroyed again inside the call, and TearDown confirms that.
    EXPECT_EQ(CreateComInstance<Counter>(nullptr, IID_Unknown, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CreateComInstance<Counter>(nullptr, IID_ITestCounter, nullptr), E_POINTER);
}

TEST_F(ComObjectTest, AggregatedObjectDelegatesToItsOuter) {
    auto* outer = new Outer;
    ASSERT_EQ(outer->Init(), S_OK);
    EXPECT_EQ(outer->refs, 1u);  // the inner unknown holds no count on its outer

    ITestCounter* counter = nullptr;
    ASSERT_EQ(outer->QueryInterface(IID_ITestCounter, reinterpret_cast<void**>(&counter)), S_OK);
    EXPECT_EQ(outer->refs, 2u);
    int total = 0;
    counter->Add(5, &total);
    EXPECT_EQ(total, 5);

    // Through the inner interface, IUnknown is the outer object.
    IUnknown* identity = nullptr;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(outer));
    EXPECT_EQ(outer->refs, 3u);
    // From here the outer count runs 2, then 3 after AddRef, then 2 and 1 after the two releases,
    // although each call is made on the inner interface.
    identity->Release();

    counter->AddRef();
    EXPECT_EQ(outer->refs, 3u);
    counter->Release();
    counter->Release();
    EXPECT_EQ(outer->refs, 1u);
    EXPECT_EQ(g_alive, 1);
    // The count drops from 1 to 0, Outer's destructor releases the inner unknown, and the Counter
    // goes with it.
    outer->Release();  // releases the inner unknown with it
}

TEST_F(ComObjectTest, AggregationAsksForIUnknownOnly) {
    // On the stack this is fine because its starting reference is never released, so it never
    // tries to delete itself.
    Outer outer;
    void* object = &object;
    // The request is refused before an inner object is built, which is why g_alive stays at 0.
    EXPECT_EQ(CreateComInstance<Counter>(&outer, IID_ITestCounter, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(g_alive, 0);
}

TEST_F(ComObjectTest, FactoryCreatesAndLocksTheModule) {
    IClassFactory* factory = nullptr;
    void* object = &object;
    // The id asked for differs from the factory's own class id, so the answer comes before any
    // factory is allocated.
    EXPECT_EQ(GetComClassObject<Counter>(IID_Unknown, CLSID_TestCounter, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(GetComClassObject<Counter>(CLSID_TestCounter, CLSID_TestCounter, IID_IClassFactory,
                                         reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(ComModule::CanUnloadNow(), S_FALSE);  // a live factory holds the module

    ITestCounter* counter = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestCounter, reinterpret_cast<void**>(&counter)), S_OK);
    // The lock count was 1 with the factory and 2 with the object, and this makes it 3. The two
    // releases bring it down to 1, which is the explicit lock alone. It is then undone through
    // ComModule because the factory no longer exists.
    factory->LockServer(TRUE);
    factory->Release();
    counter->Release();
    EXPECT_EQ(ComModule::CanUnloadNow(), S_FALSE);  // still locked
    ComModule::Unlock();                             // what LockServer(FALSE) does
    EXPECT_EQ(ComModule::CanUnloadNow(), S_OK);
}

}  // namespace
