#pragma once
// An INI file held as its lines, so that a change rewrites one line and keeps every other byte
// (comments, order, unknown lines, each line's own line break).

#include "platform/Types.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IniDocument {
public:
    // Missing file: an empty document and ERROR_FILE_NOT_FOUND; false only when it can't be read.
    static bool Load(const std::string& path, IniDocument* doc, DWORD* error);
    // Replaces the file atomically (temporary file in the same folder, then rename).
    bool Save(const std::string& path, DWORD* error) const;

    void Parse(std::string_view bytes);
    std::string Serialize() const;

    // Section names in file order, each once (the first spelling).
    std::vector<std::string> SectionNames() const;
    bool HasSection(std::string_view section) const;
    // name/value pairs of the section (all its occurrences), values trimmed, quotes kept.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
    // The value trimmed, quotes kept; nullopt when the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    void Set(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    void DeleteSection(std::string_view section);
    // Replaces the body of the section with the given lines (the section is made if missing).
    void ReplaceSection(std::string_view section, const std::vector<std::string>& lines);

private:
    enum class Kind { Blank, Comment, Section, Entry, Other };
    struct Line {
        std::string text;  // without the line break
        std::string eol;   // "\r\n", "\n" or "" (last line)
        Kind kind = Kind::Other;
        std::string name;   // section or key name, trimmed
        std::string value;  // entry value, trimmed
        int section = -1;   // index of the header line this line belongs to, -1 before any
    };

    static Line ParseLine(std::string_view text);
    void Renumber();
    void RemoveLines(const std::vector<bool>& drop);
    bool InSection(const Line& line, std::string_view section) const;
    // Index after which a new entry of the section goes; -1 when the section is missing.
    int InsertionPoint(std::string_view section) const;
    void InsertLine(size_t at, std::string text);
    void AppendSectionHeader(std::string_view section);
    std::string DefaultEol() const;

    std::vector<Line> m_lines;
    bool m_hasBom = false;
};
