/*
 * Parses INI text into classified lines, answers lookups by scanning them, and writes the text
 * back by joining them. Each line stores the index of its section header, so every edit that
 * inserts or removes lines ends in Renumber before the next lookup. Names are compared without
 * regard to case, and repeated sections of one name act as a single section. Edits change memory
 * only; Save puts them on disk.
 */
#include "platform/IniDocument.h"
#include "platform/AnsiCase.h"
#include "platform/Errors.h"
#include "platform/FileIo.h"

namespace {

// Only spaces and tabs are cut. A carriage return that isn't followed by a line feed therefore
// stays part of the text.
std::string_view Trim(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    size_t end = text.size();
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace

bool IniDocument::Load(const std::string& path, IniDocument* doc, DWORD* error)
{
    std::string bytes;
    DWORD err = ERROR_SUCCESS;
    *doc = IniDocument();
    // The document was emptied above, so a failed read leaves it empty and not with its former
    // lines. A missing folder gives ERROR_PATH_NOT_FOUND and so returns false, unlike a missing
    // file.
    if (!ReadWholeFile(path, &bytes, &err)) {
        if (error)
            *error = err;
        return err == ERROR_FILE_NOT_FOUND;
    }
    doc->Parse(bytes);
    if (error)
        *error = ERROR_SUCCESS;
    return true;
}

bool IniDocument::Save(const std::string& path, DWORD* error) const
{
    return WriteFileAtomically(path, Serialize(), 0644, error);
}

// Keeps the raw text for Serialize and the trimmed parts for lookups. The caller sets the line
// break, and Renumber the section index.
IniDocument::Line IniDocument::ParseLine(std::string_view text)
{
    Line line;
    line.text = std::string(text);
    std::string_view body = Trim(text);
    if (body.empty()) {
        line.kind = Kind::Blank;
    } else if (body.front() == ';') {
        line.kind = Kind::Comment;
    } else if (body.front() == '[') {
        // The last bracket closes the header, so "[a]b] tail" names the section "a]b" and the tail
        // is ignored.
        size_t close = body.find_last_of(']');
        if (close == std::string_view::npos || close == 0) {
            line.kind = Kind::Other;  // no closing bracket: not a header, skipped
        } else {
            line.kind = Kind::Section;
            line.name = std::string(Trim(body.substr(1, close - 1)));
        }
    } else {
        // The first equals sign splits the line: "key = a=b" gives the name "key" and the value
        // "a=b". A line with nothing before the sign is kept as Other and never found.
        size_t eq = body.find('=');
        std::string_view name = eq == std::string_view::npos ? std::string_view() : Trim(body.substr(0, eq));
        if (eq == std::string_view::npos || name.empty()) {
            line.kind = Kind::Other;
        } else {
            line.kind = Kind::Entry;
            line.name = std::string(name);
            line.value = std::string(Trim(body.substr(eq + 1)));
        }
    }
    return line;
}

void IniDocument::Parse(std::string_view bytes)
{
    m_lines.clear();
    // The byte order mark is taken off so that it doesn't become part of the first line, and
    // Serialize puts it back.
    m_hasBom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (m_hasBom)
        bytes.remove_prefix(3);
    while (!bytes.empty()) {
        size_t nl = bytes.find('\n');
        std::string_view text = nl == std::string_view::npos ? bytes : bytes.substr(0, nl);
        std::string eol = nl == std::string_view::npos ? "" : "\n";
        // A carriage return moves from the text to the line break only when a line feed follows,
        // so files with mixed line breaks come back unchanged.
        if (!eol.empty() && !text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
            eol = "\r" + eol;
        }
        Line line = ParseLine(text);
        line.eol = eol;
        m_lines.push_back(std::move(line));
        bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
    }
    Renumber();
}

std::string IniDocument::Serialize() const
{
    std::string out;
    if (m_hasBom)
        out = "\xEF\xBB\xBF";
    for (const Line& line : m_lines)
        out += line.text + line.eol;
    return out;
}

// Section indices are positions in m_lines, so inserting one line at the top moves a header from 0
// to 1 and makes every stored index stale. A header gets its own index.
void IniDocument::Renumber()
{
    int current = -1;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section)
            current = static_cast<int>(i);
        m_lines[i].section = current;
    }
}

bool IniDocument::InSection(const Line& line, std::string_view section) const
{
    // Matching by the header's name, not its position, is what joins repeated sections. Header
    // lines themselves are left out, so callers that want them test for them separately.
    return line.section >= 0 && line.kind != Kind::Section &&
           AnsiEqualNoCase(m_lines[static_cast<size_t>(line.section)].name, section);
}

std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.kind != Kind::Section)
            continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || AnsiEqualNoCase(name, line.name);
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

bool IniDocument::HasSection(std::string_view section) const
{
    for (const Line& line : m_lines)
        if (line.kind == Kind::Section && AnsiEqualNoCase(line.name, section))
            return true;
    return false;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Line& line : m_lines)
        if (line.kind == Kind::Entry && InSection(line, section))
            entries.emplace_back(line.name, line.value);
    return entries;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const
{
    // The first match in file order wins. Set changes that same line, so a later Find returns the
    // new value even when the key is repeated.
    for (const Line& line : m_lines)
        if (line.kind == Kind::Entry && InSection(line, section) && AnsiEqualNoCase(line.name, key))
            return line.value;
    return std::nullopt;
}

std::string IniDocument::DefaultEol() const
{
    // The first line break found sets the style for new lines; a document without one gets "\r\n".
    for (const Line& line : m_lines)
        if (!line.eol.empty())
            return line.eol;
    return "\r\n";
}

void IniDocument::InsertLine(size_t at, std::string text)
{
    std::string eol = DefaultEol();
    // The line before may have been the last one, without a line break.
    if (at > 0 && m_lines[at - 1].eol.empty())
        m_lines[at - 1].eol = eol;
    Line line = ParseLine(text);
    line.eol = eol;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    Renumber();
}

// With the lines "[A]", "x=1", "" and "[B]", section A gives 1, so a new entry lands before the
// blank line that separates the sections. Trailing comments are passed over in the same way. If
// the section is repeated, the point lies in its last occurrence.
int IniDocument::InsertionPoint(std::string_view section) const
{
    int point = -1;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Section && AnsiEqualNoCase(line.name, section))
            point = static_cast<int>(i);
        else if (InSection(line, section) && line.kind != Kind::Blank && line.kind != Kind::Comment)
            point = static_cast<int>(i);
    }
    return point;
}

// The new header is always the last line afterwards; Set and ReplaceSection rely on that to find
// it.
void IniDocument::AppendSectionHeader(std::string_view section)
{
    if (!m_lines.empty() && m_lines.back().kind != Kind::Blank)
        InsertLine(m_lines.size(), "");
    InsertLine(m_lines.size(), "[" + std::string(section) + "]");
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value)
{
    for (Line& line : m_lines) {
        if (line.kind == Kind::Entry && InSection(line, section) && AnsiEqualNoCase(line.name, key)) {
            std::string eol = line.eol;
            // The key keeps the spelling it has in the file, not the caller's. Parsing the new
            // text again keeps the raw text, name and value in step.
            line = ParseLine(line.name + "=" + std::string(value));
            line.eol = eol;
            Renumber();
            return;
        }
    }
    int point = InsertionPoint(section);
    if (point < 0) {
        AppendSectionHeader(section);
        point = static_cast<int>(m_lines.size()) - 1;
    }
    InsertLine(static_cast<size_t>(point) + 1, std::string(key) + "=" + std::string(value));
}

// The list needs one flag per line. Callers finish it before anything is removed, because
// InSection looks up headers by their present positions.
void IniDocument::RemoveLines(const std::vector<bool>& drop)
{
    std::vector<Line> kept;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (!drop[i])
            kept.push_back(std::move(m_lines[i]));
    m_lines = std::move(kept);
    Renumber();
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    std::vector<bool> drop(m_lines.size());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        // Every repeat of the key is dropped; if only the first went, Find would return the next
        // one.
        drop[i] = line.kind == Kind::Entry && InSection(line, section) && AnsiEqualNoCase(line.name, key);
    }
    RemoveLines(drop);
}

void IniDocument::DeleteSection(std::string_view section)
{
    std::vector<bool> drop(m_lines.size());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        drop[i] = (line.kind == Kind::Section && AnsiEqualNoCase(line.name, section)) || InSection(line, section);
    }
    RemoveLines(drop);
}

void IniDocument::ReplaceSection(std::string_view section, const std::vector<std::string>& lines)
{
    // Keep the first header where it stands; drop every body line and later duplicates.
    int first = -1;
    std::vector<bool> drop(m_lines.size());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        bool header = line.kind == Kind::Section && AnsiEqualNoCase(line.name, section);
        if (header && first < 0)
            first = static_cast<int>(i);
        else
            drop[i] = header || InSection(line, section);
    }
    if (first >= 0) {
        int removedBefore = 0;
        for (int i = 0; i < first; ++i)
            removedBefore += drop[static_cast<size_t>(i)] ? 1 : 0;
        first -= removedBefore;
    }
    RemoveLines(drop);
    if (first < 0) {
        AppendSectionHeader(section);
        first = static_cast<int>(m_lines.size()) - 1;
    }
    // The position moves on with each insertion to keep the given order: with the header at 4, the
    // lines go to 5, 6 and so on. They are parsed like file lines, so Find sees entries among them
    // at once.
    size_t at = static_cast<size_t>(first) + 1;
    for (const std::string& text : lines)
        InsertLine(at++, text);
}
