// A library whose create function lets an exception out, as a careless component might.
#include "common/tests/modules/TestComponent.h"

#include <stdexcept>

extern "C" __attribute__((visibility("default"))) void* CreateTestComponent(const GUID*, DWORD) {
    throw std::runtime_error("component construction failed");
}
