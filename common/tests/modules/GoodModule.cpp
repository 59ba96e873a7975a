// A well-formed component library: one object with ITestComponent and IUnknownEx.
#include "common/tests/modules/TestComponent.h"

#include <atomic>

namespace {

std::atomic<int> g_liveObjects{0};

class CTestComponent final : public ITestComponent {
public:
    CTestComponent() { ++g_liveObjects; }
    virtual ~CTestComponent() { --g_liveObjects; }

    bool IsValid() override { return true; }
    bool Release() override {
        if (IsValid()) delete this;
        return true;
    }
    void* QueryInterface(const GUID& iid, DWORD version) override {
        if (InterfaceMatches(iid, version, IID_ITestComponent, VER_ITestComponent)) return static_cast<ITestComponent*>(this);
        if (InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx)) return static_cast<IUnknownEx*>(this);
        return nullptr;
    }
    int Value() override { return 42; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void* CreateTestComponent(const GUID* iid, DWORD version) {
    return CreateComponent<CTestComponent>(iid, version);
}

// Objects alive now, so the tests can see the create function and Release destroy them.
extern "C" __attribute__((visibility("default"))) int TestLiveObjects() { return g_liveObjects.load(); }
