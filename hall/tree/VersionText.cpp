/*
 * Orders two version texts. Compare first asks IsDottedNumber about both; if either fails, the
 * whole texts go through ByteOrder. Otherwise NextPart cuts one part at a time off each side and
 * ComparePart ranks the pair, until a pair differs or both sides are used up.
 */
#include "hall/tree/VersionText.h"

#include <cstring>

namespace {

// Shortens rest as it goes: "4.0.10" yields "4" and leaves "0.10"; the last part leaves rest
// empty, which ends the caller's loop.
std::string_view NextPart(std::string_view& rest) {
    const std::size_t dot = rest.find('.');
    const std::string_view part = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    return part;
}

int ByteOrder(std::string_view a, std::string_view b) {
    // strcmp's order: unsigned bytes, a text that ends first is lower.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    // An empty view may hold a null pointer, which memcmp must not be given even for length 0.
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

bool CVersionText::IsDottedNumber(std::string_view text) {
    if (text.empty()) return false;
    bool partHasDigit = false;
    for (char c : text) {
        if (c == '.') {
            // Refuses ".1" and "1..2"; the final return refuses "1." in the same way.
            if (!partHasDigit) return false;
            partHasDigit = false;
        } else if (c >= '0' && c <= '9') {
            partHasDigit = true;
        } else {
            return false;
        }
    }
    return partHasDigit;
}

int CVersionText::ComparePart(std::string_view a, std::string_view b, bool numeric) {
    if (!numeric) return ByteOrder(a, b);
    // Compared as digit strings, so no part is too long for a number type.
    while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
    // Without leading zeros the longer digit string is the larger number: "010" against "9"
    // becomes two digits against one. One digit is kept, so "000" equals "0".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return ByteOrder(a, b);
}

int CVersionText::Compare(std::string_view a, std::string_view b) {
    // One odd text is enough to switch both to byte order, where "10.0" ranks below "2.0beta".
    if (!IsDottedNumber(a) || !IsDottedNumber(b)) {
        const int c = ByteOrder(a, b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    while (!a.empty() || !b.empty()) {
        const std::string_view pa = a.empty() ? std::string_view("0") : NextPart(a);
        const std::string_view pb = b.empty() ? std::string_view("0") : NextPart(b);
        const int c = ComparePart(pa, pb, true);
        if (c != 0) return c;
    }
    return 0;
}
