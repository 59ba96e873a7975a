// A library whose create function makes nothing.
#include "common/tests/modules/TestComponent.h"

extern "C" __attribute__((visibility("default"))) void* CreateTestComponent(const GUID*, DWORD) { return nullptr; }
