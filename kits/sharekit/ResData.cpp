/*
 * Reads a whole resource pack into memory and hands out pointers into that one buffer.
 * LoadResFromData resets the object, reads the file and runs Parse, which checks the header and
 * walks the tree from its root, turning file nodes into entries that hold an offset and a size in
 * m_Bytes. ReadData is then only a map lookup, with Key folding the stored and the requested names
 * alike. Bounds are checked during the load, and a failure there goes through Fail, which leaves
 * the object empty.
 */
#include "kits/sharekit/ResData.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <unordered_set>

namespace {

// Layout of the resource file: a header (magic "qres", format version, then the offsets of the
// tree, the data and the names, each 32-bit big-endian); tree nodes of 14 bytes (version 1) or
// 22 bytes (a modification time added); name records (16-bit length, 32-bit hash, UTF-16BE
// characters); data records (32-bit length, bytes).
constexpr size_t kHeaderSize = 20;
constexpr std::uint16_t kFlagCompressed = 0x01;
constexpr std::uint16_t kFlagDirectory = 0x02;
constexpr std::uint16_t kFlagCompressedZstd = 0x04;
// Tested before the buffer is sized; it also keeps entry sizes within a 32-bit unsigned long.
constexpr size_t kMaxPackSize = size_t(1) << 30;
constexpr size_t kMaxDepth = 64;

// Used both to fill m_Entries and to search it: "\Frame\A.BMP" becomes "frame/a.bmp". Only ASCII
// letters are folded, so the bytes of longer UTF-8 characters stay intact.
std::string Key(const std::string& name) {
    std::string key;
    key.reserve(name.size());
    for (char c : name) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        key.push_back(c);
    }
    // A leading separator names the same file.
    size_t start = key.find_first_not_of('/');
    return start == std::string::npos ? std::string() : key.substr(start);
}

// Each trailing byte carries six bits: U+20AC gives E2 82 AC. An unpaired surrogate goes through
// the three-byte branch.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Returns false so a caller can fail and return in one statement. Bytes and entries are dropped
// together because the entries are offsets into the bytes.
bool CResData::Fail(std::string text) {
    m_bLoaded = false;
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    m_Entries.clear();
    m_strLastError = std::move(text);
    return false;
}

bool CResData::LoadResFromData(const std::string& path) {
    // Serves as a reset: pointers from an earlier load end here, even if this load fails.
    Fail(std::string());
    if (path.empty()) return Fail("no pack path given");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open " + path);
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0) return Fail("cannot read " + path);
    if (static_cast<std::uint64_t>(length) > kMaxPackSize) return Fail("pack too large: " + path);
    in.seekg(0, std::ios::beg);
    m_Bytes.resize(static_cast<size_t>(length));
    if (length > 0 && !in.read(reinterpret_cast<char*>(m_Bytes.data()), length))
        return Fail("cannot read " + path);
    if (!Parse()) return false;
    m_bLoaded = true;
    return true;
}

bool CResData::Parse() {
    const std::vector<unsigned char>& b = m_Bytes;
    const size_t n = b.size();
    // Neither reader checks bounds; the caller must first make sure the 2 or 4 bytes lie in the
    // file.
    auto u16 = [&](size_t at) { return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]); };
    auto u32 = [&](size_t at) {
        return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
               std::uint32_t(b[at + 3]);
    };

    if (n < kHeaderSize || b[0] != 'q' || b[1] != 'r' || b[2] != 'e' || b[3] != 's')
        return Fail("not a resource pack (bad header)");
    const std::uint32_t version = u32(4);
    if (version < 1 || version > 3) return Fail("unsupported pack format version " + std::to_string(version));
    const size_t treeOffset = u32(8);
    const size_t dataOffset = u32(12);
    const size_t namesOffset = u32(16);
    const size_t nodeSize = version >= 2 ? 22 : 14;
    if (treeOffset >= n || dataOffset > n || namesOffset > n) return Fail("pack offsets out of range");
    // Rounded down, so an index below nodeCount has its whole node inside the file.
    const size_t nodeCount = (n - treeOffset) / nodeSize;
    if (nodeCount == 0) return Fail("pack has no tree");

    auto nodeAt = [&](size_t index) { return treeOffset + index * nodeSize; };
    // Reads the name of a node; false when the record lies outside the file.
    auto readName = [&](size_t node, std::string& out) {
        const size_t at = namesOffset + size_t(u32(node));
        // The 6 bytes are the length and the hash; the hash is skipped, not compared.
        if (at < namesOffset || at + 6 > n) return false;
        const size_t chars = u16(at);
        if (at + 6 + 2 * chars > n) return false;
        out.clear();
        for (size_t i = 0; i < chars; ++i) {
            std::uint32_t cp = u16(at + 6 + 2 * i);
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < chars) {
                const std::uint32_t low = u16(at + 6 + 2 * (i + 1));
                if (low >= 0xDC00 && low < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            // Paths are joined with '/' and Key folds '\', so a separator inside a name would pass
            // for another folder level.
            if (cp == '/' || cp == '\\' || cp == 0) return false;
            AppendUtf8(out, cp);
        }
        return true;
    };

    struct Pending {
        size_t index;
        std::string path;
        size_t depth;
    };
    // The walk starts at node 0, whose own name is not read, so paths begin with the first folder
    // or file below it.
    std::vector<Pending> stack{{0, std::string(), 0}};
    std::unordered_set<size_t> seen;
    while (!stack.empty()) {
        Pending item = std::move(stack.back());
        stack.pop_back();
        if (item.index >= nodeCount) return Fail("pack tree points outside the file");
        // A node may be reached once only. This ends the walk on a loop and also refuses two
        // folders that share a child.
        if (!seen.insert(item.index).second) return Fail("pack tree has a loop");
        if (item.depth > kMaxDepth) return Fail("pack tree too deep");
        const size_t node = nodeAt(item.index);
        const std::uint16_t flags = u16(node + 4);
        if (flags & kFlagDirectory) {
            const size_t count = u32(node + 6);
            const size_t first = u32(node + 10);
            // Testing count and first alone before their sum keeps the addition from overflowing.
            if (count > nodeCount || first > nodeCount || first + count > nodeCount)
                return Fail("pack directory out of range");
            for (size_t i = 0; i < count; ++i) {
                const size_t child = first + i;
                std::string name;
                if (!readName(nodeAt(child), name)) return Fail("pack name out of range");
                stack.push_back({child, item.path.empty() ? name : item.path + "/" + name, item.depth + 1});
            }
            continue;
        }
        if (item.index == 0) return Fail("pack root is not a folder");
        // ReadData returns the stored bytes as they are, so an entry that needs unpacking cannot
        // be served.
        if (flags & (kFlagCompressed | kFlagCompressedZstd))
            return Fail("compressed entry in pack: " + item.path);
        const size_t at = dataOffset + size_t(u32(node + 10));
        if (at < dataOffset || at + 4 > n) return Fail("pack data out of range: " + item.path);
        const size_t size = u32(at);
        // Written as a subtraction so a huge size cannot wrap; the check above ensures at + 4 <=
        // n.
        if (size > n - at - 4) return Fail("pack data out of range: " + item.path);
        Entry entry;
        entry.name = item.path;
        std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        entry.offset = at + 4;
        entry.size = size;
        // emplace keeps the first entry of a key. The stack pops the last child first, so of two
        // siblings whose names fold alike the later one stays.
        m_Entries.emplace(Key(item.path), std::move(entry));
    }
    return true;
}

unsigned char* CResData::ReadData(const std::string& name, unsigned long& size) {
    size = 0;
    if (!m_bLoaded) return nullptr;
    auto found = m_Entries.find(Key(name));
    if (found == m_Entries.end()) return nullptr;
    size = static_cast<unsigned long>(found->second.size);
    // An empty file still gets a valid pointer, so callers can tell it from a missing one.
    return m_Bytes.data() + found->second.offset;
}

std::vector<std::string> CResData::GetNames() const {
    std::vector<std::string> names;
    names.reserve(m_Entries.size());
    for (const auto& [key, entry] : m_Entries) names.push_back(entry.name);
    // The map has no order. The sort compares bytes, so capitals come before small letters.
    std::sort(names.begin(), names.end());
    return names;
}
