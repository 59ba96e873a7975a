/*
 * Gives tests scratch files that clean up after themselves. A TempFolder must outlive whatever
 * uses its files, since its destructor deletes them. Paths joined with operator/ go to
 * WriteFileBytes and ReadFileBytes, which move whole files without changing a byte.
 */
#pragma once
// A fresh folder under the test's own HOME, removed with its contents at the end of the test.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

class TempFolder {
public:
    TempFolder() {
        const char* home = std::getenv("HOME");
        std::string base = (home != nullptr && home[0] != 0) ? home : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/common-XXXXXX";
        // mkdtemp overwrites the six X in place, so it needs the string's own buffer, and the
        // final name is read from pattern afterwards.
        char* made = ::mkdtemp(pattern.data());
        if (made == nullptr) ADD_FAILURE() << "mkdtemp failed under " << base;
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // Gives the owner full access again, in case a test took it away, because the contents
        // could not be deleted otherwise. The error_code forms keep the destructor from throwing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the same folder a second time, perhaps while the other object is still
    // in use.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces existing contents; the file is closed on return and can be read or loaded at once.
inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
