// A small program the launcher tests start: it writes its argument count and working folder to
// the file named by TREE_PROBE_OUT.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
    const char* out = std::getenv("TREE_PROBE_OUT");
    if (out == nullptr) return 2;
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof(cwd)) == nullptr) return 3;
    const char* tmp = std::getenv("TREE_PROBE_TMP");
    FILE* f = std::fopen(tmp ? tmp : out, "w");
    if (f == nullptr) return 4;
    std::fprintf(f, "argc=%d cwd=%s", argc, cwd);
    std::fclose(f);
    if (tmp != nullptr) std::rename(tmp, out);
    return 0;
}
