#pragma once
// Order of version texts. Two dotted numbers ("4.0.10.0": one or more parts of decimal digits
// between dots) compare part by part as numbers, so "4.0.10.0" is above "4.0.9.0" and "10.0"
// above "2.0". Any other text (empty, "1.0beta", "4.0.7.") keeps the byte order of strcmp.

#include <string_view>

class CVersionText {
public:
    static bool IsDottedNumber(std::string_view text);
    // Below 0, 0 or above 0 as a is lower, the same or higher than b. Between dotted numbers a
    // missing part counts as 0 ("1.2" equals "1.2.0").
    static int Compare(std::string_view a, std::string_view b);
    // One part of each: as numbers of any length when numeric, else byte by byte.
    static int ComparePart(std::string_view a, std::string_view b, bool numeric);
};
