/*
 * Loads an INI file as a list of lines, applies the keys to that list in memory and puts the
 * result in place with a rename. Small helpers decide for a single line whether it opens a section
 * or sets a key. The keys are applied in the given order and each one scans the list afresh, so a
 * later key finds a section that an earlier one added. All keys are checked before the file is
 * touched, so one unusable key rejects the whole call.
 */
#include "tools/platform_sim/IniUpdate.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace platform_sim {

namespace {

std::string Trim(const std::string& text) {
  const char* blanks = " \t";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Folds case only where both bytes are ASCII; other bytes must match exactly, so names in a
// multibyte encoding compare byte by byte. The casts matter because tolower() is undefined for
// negative values.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// The section a line opens ("" when it opens none).
std::string SectionOf(const std::string& line) {
  std::string t = Trim(line);
  // Text after the bracket is ignored: " [ App ] x" gives "App". An empty pair of brackets gives
  // "" and so does not count as a section.
  if (t.size() < 2 || t.front() != '[') return "";
  std::size_t close = t.find(']');
  return close == std::string::npos ? "" : Trim(t.substr(1, close - 1));
}

bool IsSection(const std::string& line) { return !SectionOf(line).empty(); }

// The key a line sets ("" for comments, blanks and sections).
std::string KeyOf(const std::string& line) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return "";
  // The first equals sign divides the line, so "a = b=c" sets the key "a".
  std::size_t eq = t.find('=');
  return eq == std::string::npos ? "" : Trim(t.substr(0, eq));
}

bool Unsafe(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

bool UpdateIniKeys(const std::string& path, const std::vector<IniKey>& keys, std::string* error) {
  // A line break would spill into another line, an equals sign in a key would move the split, and
  // a closing bracket in a section name would end it early; none of them could be read back as
  // written.
  for (const IniKey& k : keys) {
    if (k.section.empty() || k.key.empty() || Unsafe(k.section) || Unsafe(k.key) || Unsafe(k.value) ||
        k.key.find('=') != std::string::npos || k.section.find(']') != std::string::npos) {
      if (error) *error = "unusable key [" + k.section + "] " + k.key;
      return false;
    }
  }

  std::vector<std::string> lines;
  bool crlf = false;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      if (error) *error = "cannot read " + path;
      return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // A single CRLF anywhere selects CRLF for every line written.
    crlf = text.find("\r\n") != std::string::npos;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }

  for (const IniKey& k : keys) {
    const std::string wanted = k.key + "=" + k.value;
    // Where the section is, where its last key line is, and the key's own line.
    std::size_t header = std::string::npos, lastKey = std::string::npos, own = std::string::npos;
    bool inSection = false;
    // The header index stays at the first matching section, while lastKey moves on with each key
    // found, also in a later section of the same name. With a header at 4, keys at 5 and 6 and a
    // comment at 7, a new key goes in at 7, ahead of the comment.
    for (std::size_t i = 0; i < lines.size() && own == std::string::npos; ++i) {
      if (IsSection(lines[i])) {
        inSection = SameName(SectionOf(lines[i]), k.section);
        if (inSection && header == std::string::npos) header = lastKey = i;
        continue;
      }
      if (!inSection) continue;
      std::string key = KeyOf(lines[i]);
      if (key.empty()) continue;
      lastKey = i;
      if (SameName(key, k.key)) own = i;
    }
    if (own != std::string::npos) {
      // The whole line is replaced, including any indentation and spaces around the equals sign.
      lines[own] = wanted;
    } else if (header != std::string::npos) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), wanted);
    } else {
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
      lines.push_back("[" + k.section + "]");
      lines.push_back(wanted);
    }
  }

  const std::string eol = crlf ? "\r\n" : "\n";
  std::string out;
  for (const std::string& line : lines) out += line + eol;

  const std::string tmp = path + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file << out;
    // Flushing brings write errors to light before the stream is tested; the enclosing block then
    // closes the file ahead of the rename.
    file.flush();
    if (!file) {
      std::remove(tmp.c_str());
      if (error) *error = "cannot write " + tmp;
      return false;
    }
  }
  // The new file would otherwise have default permissions. The mask drops the file type bits from
  // the mode.
  if (exists) ::chmod(tmp.c_str(), st.st_mode & 07777);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    // The message is built before remove(), which could overwrite errno.
    if (error) *error = "cannot replace " + path + ": " + std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform_sim
