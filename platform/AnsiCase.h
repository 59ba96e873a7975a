#pragma once
// Case-insensitive comparison of ANSI (GBK) names: ASCII letters fold, the two bytes of a
// double-byte character never do (a GBK trail byte may look like an ASCII letter).

#include <string>
#include <string_view>

inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Position of the ASCII character c at or after start, never inside a double-byte character
// (whose second byte may be '\\' or ']'); npos when none.
inline size_t AnsiFindChar(std::string_view text, char c, size_t start = 0)
{
    for (size_t i = start; i < text.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
            ++i;
        else if (text[i] == c)
            return i;
    }
    return std::string_view::npos;
}

// The name with ASCII letters lowered, double-byte characters kept as they are.
inline std::string AnsiFoldCase(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsGbkLeadByte(c) && i + 1 < out.size())
            ++i;
        else if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The name with ASCII letters raised: the order Windows sorts key names in.
inline std::string AnsiUpperCase(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsGbkLeadByte(c) && i + 1 < out.size())
            ++i;
        else if (c >= 'a' && c <= 'z')
            out[i] = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

inline bool AnsiEqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AnsiFoldCase(a) == AnsiFoldCase(b);
}
