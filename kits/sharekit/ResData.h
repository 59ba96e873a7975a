#pragma once
// Reader of the packed skin file "Frame.dat": a Qt binary resource file written without
// compression. Files are read by their pack names ("Frame\TABLE_BG.bmp"); the bytes handed out
// stay valid until the object is destroyed or loads another pack.

#include <string>
#include <unordered_map>
#include <vector>

class CResData {
public:
    CResData() = default;
    ~CResData() = default;
    CResData(const CResData&) = delete;
    CResData& operator=(const CResData&) = delete;

    // Loads the pack at path. False for a missing, unreadable or malformed file; the object is
    // then empty (GetLastError says why) and every read returns null.
    bool LoadResFromData(const std::string& path);
    bool LoadResFromData(const char* path) { return LoadResFromData(std::string(path ? path : "")); }

    bool IsLoaded() const { return m_bLoaded; }

    // The bytes of the packed file of that name and their count, or null (size 0) when nothing
    // is loaded or the pack holds no such name. Names take '\' or '/' and ignore ASCII case.
    unsigned char* ReadData(const std::string& name, unsigned long& size);
    unsigned char* ReadData(const char* name, unsigned long& size) {
        return ReadData(std::string(name ? name : ""), size);
    }

    // Every name in the pack, in pack form ("Frame\TABLE_BG.bmp"), sorted.
    std::vector<std::string> GetNames() const;

    const std::string& GetLastError() const { return m_strLastError; }

private:
    struct Entry {
        std::string name;  // pack form
        size_t offset = 0;
        size_t size = 0;
    };

    bool Fail(std::string text);
    bool Parse();

    bool m_bLoaded = false;
    std::vector<unsigned char> m_Bytes;
    std::unordered_map<std::string, Entry> m_Entries;  // key: lower case, '/' separated
    std::string m_strLastError;
};
