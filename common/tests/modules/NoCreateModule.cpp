// A library that loads but has no create function.
extern "C" __attribute__((visibility("default"))) int TestSomethingElse() { return 1; }
