// A module that exports nothing the loader tests look for.
static int Hidden() { return 7; }
int (*volatile g_keepHidden)() = &Hidden;
