#include "hall/plaza/DesktopTool.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

std::string CDesktopTool::FindTextEditor() {
    return FindProgram({"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma", "xed", "featherpad",
                        "leafpad", "xedit"});
}

std::string CDesktopTool::FindCalculator() {
    return FindProgram({"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"});
}

std::string CDesktopTool::FindProgram(const std::vector<std::string>& names) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    for (const std::string& name : names) {
        const std::string folders = path;
        std::size_t start = 0;
        while (start <= folders.size()) {
            std::size_t end = folders.find(':', start);
            if (end == std::string::npos) end = folders.size();
            const std::string folder = folders.substr(start, end - start);
            start = end + 1;
            // An empty entry or a relative one would search the working folder.
            if (folder.empty() || folder[0] != '/') continue;
            const std::string candidate = folder + "/" + name;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    }
    return "";
}
