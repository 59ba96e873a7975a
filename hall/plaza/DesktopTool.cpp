/*
 * Tries the candidate names one by one on PATH and returns the first hit, so the order of each
 * list is the order of preference.
 */
#include "hall/plaza/DesktopTool.h"

#include "platform/Process.h"

std::string CDesktopTool::FindTextEditor() {
    return FindProgram({"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma", "xed", "featherpad",
                        "leafpad", "xedit"});
}

std::string CDesktopTool::FindCalculator() {
    return FindProgram({"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"});
}

std::string CDesktopTool::FindProgram(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string found = FindProgramInPath(name);
        if (!found.empty()) return found;
    }
    return "";
}
