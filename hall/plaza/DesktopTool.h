#pragma once
// The desktop's own small programs behind the tool kinds of the service tree: the text editor
// and the calculator, each the first of the common ones that is installed.

#include <string>
#include <vector>

class CDesktopTool {
public:
    // Full paths, or empty when none of the common programs is on PATH.
    static std::string FindTextEditor();
    static std::string FindCalculator();
    // The first name that a folder of PATH holds as an executable file, as its full path.
    static std::string FindProgram(const std::vector<std::string>& names);
};
