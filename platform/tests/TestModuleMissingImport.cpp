// A module that needs a function no library provides, so loading it with RTLD_NOW fails.
extern "C" int PlatformTestNowhere(int);
extern "C" __attribute__((visibility("default"))) int PlatformTestUsesNowhere(int x) { return PlatformTestNowhere(x); }
