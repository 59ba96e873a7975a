/*
 * Tests reading and writing INI files through the Windows profile calls, with the byte-level
 * results those calls promise. The fixture writes a sample file full of odd lines into a temporary
 * folder for each test, and some tests replace it with a smaller one. Reads go through two helpers
 * that hand the call a buffer filled with a marker byte, so counts and terminators can be checked
 * exactly. Writes are checked against the whole file text, which shows that untouched lines, line
 * endings and file mode stay as they were.
 */
#include "platform/Errors.h"
#include "platform/Profile.h"
#include "TestFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

std::string Get(const char* section, const char* key, const char* def, const std::string& file, DWORD size = 256,
                DWORD* ret = nullptr)
{
    // Filled with a byte that is not NUL, so a wrong count or a missing terminator shows up in the
    // comparison.
    std::string buf(size, '\x7f');
    DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, file.c_str());
    if (ret)
        *ret = n;
    // Cut by the returned count and not at the first NUL, so the count is tested with the text.
    return buf.substr(0, n);
}

// The NUL-separated list as written into the buffer (through the final double NUL).
std::string GetList(const char* section, const std::string& file, DWORD size, DWORD* ret, bool sectionRead = false)
{
    std::string buf(size, '\x7f');
    *ret = sectionRead ? GetPrivateProfileSection(section, buf.data(), size, file.c_str())
                       : GetPrivateProfileString(section, nullptr, "", buf.data(), size, file.c_str());
    // Returned whole, because callers also compare the terminators that lie beyond the count.
    return buf;
}

// Each odd line serves a case below: PLAZA appears twice in different case, "[broken" lacks its
// bracket, and some lines have no name or no equals sign.
const char kSample[] =
    "; leading comment\r\n"
    "[PLAZA]\r\n"
    "HOME = http://127.0.0.1/home  \r\n"
    "Shop=\"  quoted  \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "no equals sign\r\n"
    "=nameless\r\n"
    "[broken\r\n"
    "after=still plaza\r\n"
    "\r\n"
    "[ proxy ]\r\n"
    "PORT=8080\r\n"
    "Neg=-12\r\n"
    "Hex=0x1F\r\n"
    "HexUpper=0XfF\r\n"
    "Lead=42abc\r\n"
    "Word=abc\r\n"
    "Plus=+7\r\n"
    "Quoted=\"15\"\r\n"
    "Big=4294967297\r\n"
    "[Plaza]\r\n"
    "Late=second block\r\n"
    "名字=值\r\n";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written anew for each test, so writes in one cannot affect another.
        file = folder.File("AppConfig.ini");
        TestFolder::Write(file, kSample);
    }
    TestFolder folder;
    std::string file;
};

TEST_F(ProfileTest, ReadsValuesWithWindowsRules)
{
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    } cases[] = {
        {"PLAZA", "HOME", "d", "http://127.0.0.1/home"},   // blanks around the value trimmed
        {"plaza", "home", "d", "http://127.0.0.1/home"},   // names fold case
        {"PLAZA", "Shop", "d", "  quoted  "},              // one pair of quotes stripped, inside kept
        {"PLAZA", "single", "d", "x"},
        {"PLAZA", "half", "d", "\"open"},                  // unmatched quote kept
        {"PLAZA", "empty", "d", ""},                       // present but empty: not the default
        {"PLAZA", "no equals sign", "d", "d"},             // malformed lines are skipped
        {"PLAZA", "", "d", "d"},
        {"PLAZA", "after", "d", "still plaza"},            // a broken header does not start a section
        {"PLAZA", "Late", "d", "second block"},            // a repeated section adds to the first
        {"PLAZA", "名字", "d", "值"},
        {"proxy", "PORT", "d", "8080"},                    // blanks inside the brackets trimmed
        {"PLAZA", "missing", "def  ", "def"},              // default loses its trailing blanks
        {"PLAZA", "missing", nullptr, ""},
        {"nosection", "HOME", "d", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // The tables show the order of the rules: blanks are trimmed first, then one matching pair
        // of quotes is removed, which is why blanks inside quotes survive.
        EXPECT_EQ(Get(c.section, c.key, c.def, file), c.expected);
    }
    // A missing file acts like a missing key: the default is returned.
    EXPECT_EQ(Get("PLAZA", "HOME", "fallback", folder.File("missing.ini")), "fallback");
}

TEST_F(ProfileTest, GbkNamesFoldOnlyAsciiLetters)
{
    // 0xB0 0x41 and 0xB0 0x61 are two different GBK characters whose trail bytes are 'A' and 'a'.
    TestFolder::Write(file, "[S]\r\nk\xB0\x41=upper\r\n");
    // The first letter folds, K to k, while the trail byte is compared as it is.
    EXPECT_EQ(Get("S", "K\xB0\x41", "none", file), "upper");
    // Folding byte by byte would turn 0x61 into 0x41 and wrongly find the other character's key.
    EXPECT_EQ(Get("S", "k\xB0\x61", "none", file), "none");
}

TEST_F(ProfileTest, ValueTruncation)
{
    DWORD n = 0;
    EXPECT_EQ(Get("PLAZA", "HOME", "", file, 5, &n), "http");
    EXPECT_EQ(n, 4u);  // size - 1
    // Get cuts the terminator off, so a separate buffer is needed to look at it.
    std::string buf(5, 'x');
    GetPrivateProfileString("PLAZA", "HOME", "", buf.data(), 5, file.c_str());
    EXPECT_EQ(buf[4], '\0');
    // The default is cut by the same rule as a stored value.
    EXPECT_EQ(Get("PLAZA", "missing", "longdefault", file, 4, &n), "lon");
    EXPECT_EQ(n, 3u);
    // A null buffer gives 0 whatever size is claimed.
    EXPECT_EQ(GetPrivateProfileString("PLAZA", "HOME", "", nullptr, 10, file.c_str()), 0u);
}

TEST_F(ProfileTest, ListsSectionsKeysAndLines)
{
    DWORD n = 0;
    std::string names = GetList(nullptr, file, 256, &n);
    // Two names of five letters with a NUL each make 12, and the closing NUL makes 13. The count
    // leaves out that last one. The second [Plaza] block is not listed again.
    EXPECT_EQ(names.substr(0, n + 1), std::string("PLAZA\0proxy\0\0", 13));
    EXPECT_EQ(n, 12u);

    std::string keys = GetList("proxy", file, 256, &n);
    // The nine names take 39 characters and nine NULs, 48 in all, plus the closing NUL.
    EXPECT_EQ(keys.substr(0, n + 1),
              std::string("PORT\0Neg\0Hex\0HexUpper\0Lead\0Word\0Plus\0Quoted\0Big\0\0", 49));

    std::string lines = GetList("Plaza", file, 256, &n, true);
    // A section read joins both blocks, drops blanks around names and values, and leaves out lines
    // that are not valid entries. Unlike a single read, it keeps the quotes.
    std::string expected = std::string("HOME=http://127.0.0.1/home") + '\0' + "Shop=\"  quoted  \"" + '\0' + "single='x'" +
               '\0' + "half=\"open" + '\0' + "empty=" + '\0' + "after=still plaza" + '\0' + "Late=second block" +
               '\0' + "名字=值" + '\0' + '\0';
    EXPECT_EQ(lines.substr(0, n + 1), expected);
    EXPECT_EQ(n, expected.size() - 1);

    // Missing section or file: an empty list, still double-NUL terminated.
    std::string empty = GetList("none", file, 8, &n, true);
    EXPECT_EQ(n, 0u);
    // An empty list still needs both NULs, since callers walk the list until they meet an empty
    // string.
    EXPECT_EQ(empty.substr(0, 2), std::string("\0\0", 2));
    GetList("none", folder.File("missing.ini"), 8, &n, true);
    EXPECT_EQ(n, 0u);
}

// A list that fits returns its length without the closing NUL; one that is cut returns size - 2,
// as two NULs must still fit. With 13 bytes the whole list gives 12, but with 12 bytes it gives
// 10, so a return of size - 2 signals a cut.
TEST_F(ProfileTest, ListTruncationEndsWithTwoNuls)
{
    struct Case {
        DWORD size;
        DWORD ret;
        std::string bytes;
    } cases[] = {
        {14, 12, std::string("PLAZA\0proxy\0\0", 13)},
        {13, 12, std::string("PLAZA\0proxy\0\0", 13)},  // fits exactly
        {12, 10, std::string("PLAZA\0prox\0\0", 12)},   // one short: last name cut
        {9, 7, std::string("PLAZA\0p\0\0", 9)},
        {8, 6, std::string("PLAZA\0\0\0", 8)},
        {7, 5, std::string("PLAZA\0\0", 7)},
        {2, 0, std::string("\0\0", 2)},
        {1, 0, std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        DWORD n = 0;
        std::string buf = GetList(nullptr, file, c.size, &n);
        EXPECT_EQ(n, c.ret);
        // The bytes compared include the terminators. Size 8 cuts right after a name's own NUL, so
        // three NULs end the buffer; size 1 has room for just one.
        EXPECT_EQ(buf.substr(0, c.bytes.size()), c.bytes);
    }
}

TEST_F(ProfileTest, ReadsIntegers)
{
    struct Case {
        const char* key;
        INT def;
        UINT expected;
    } cases[] = {
        {"PORT", 1, 8080},
        {"Neg", 1, static_cast<UINT>(-12)},
        {"Hex", 1, 31},
        {"HexUpper", 1, 255},
        {"Lead", 1, 42},
        {"Word", 1, 0},     // no digits: 0, not the default
        {"Plus", 1, 7},
        {"Quoted", 1, 15},
        {"Big", 1, 1},      // wraps in 32 bits
        {"missing", -5, static_cast<UINT>(-5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The result is unsigned, so -12 comes back as 4294967284. Big holds 2^32 + 1, which
        // leaves 1.
        EXPECT_EQ(GetPrivateProfileInt("PROXY", c.key, c.def, file.c_str()), c.expected);
    }
    // An empty value gives the default, unlike Word above, which has text but no digits and gives
    // 0.
    EXPECT_EQ(GetPrivateProfileInt("PLAZA", "empty", 9, file.c_str()), 9u);
    EXPECT_EQ(GetPrivateProfileInt("PROXY", "PORT", 3, folder.File("missing.ini").c_str()), 3u);
}

TEST_F(ProfileTest, LfOnlyFileReads)
{
    // The last line has no line break and must still be read.
    TestFolder::Write(file, "[A]\nk=v\n[B]\nk=w");
    EXPECT_EQ(Get("A", "k", "", file), "v");
    EXPECT_EQ(Get("B", "k", "", file), "w");
}

TEST_F(ProfileTest, WritesChangeOneLineAndKeepTheRest)
{
    TestFolder::Write(file, "; top\r\n[A]\r\nkey = old ; not a comment\r\nOther=1\r\njunk line\r\n\r\n[B]\r\nx=1\r\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "KEY", "new", file.c_str()));
    // The line keeps its own spelling, "key", though KEY was passed, and loses the blanks around
    // the equals sign. The text after the semicolon goes too, because it was part of the value.
    EXPECT_EQ(TestFolder::Read(file), "; top\r\n[A]\r\nkey=new\r\nOther=1\r\njunk line\r\n\r\n[B]\r\nx=1\r\n");

    // The new line goes after the last line with text in the section, before the blank line that
    // separates it from [B].
    ASSERT_TRUE(WritePrivateProfileString("A", "added", "v", file.c_str()));
    // A new section goes at the end of the file, with a blank line before it.
    ASSERT_TRUE(WritePrivateProfileString("C", "k", "值", file.c_str()));
    EXPECT_EQ(TestFolder::Read(file),
              "; top\r\n[A]\r\nkey=new\r\nOther=1\r\njunk line\r\nadded=v\r\n\r\n[B]\r\nx=1\r\n\r\n[C]\r\nk=值\r\n");

    ASSERT_TRUE(WritePrivateProfileString("A", "other", nullptr, file.c_str()));  // delete key
    // A null key removes the whole section, including the blank line that ended it.
    ASSERT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, file.c_str()));  // delete section
    EXPECT_EQ(TestFolder::Read(file), "; top\r\n[A]\r\nkey=new\r\njunk line\r\nadded=v\r\n\r\n[C]\r\nk=值\r\n");
    // Deleting what does not exist succeeds and changes nothing.
    EXPECT_TRUE(WritePrivateProfileString("A", "nothing", nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Z", nullptr, nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Z", nullptr, nullptr, folder.File("none.ini").c_str()));
    // Deleting from a file that does not exist must not create it.
    EXPECT_FALSE(std::filesystem::exists(folder.File("none.ini")));
}

TEST_F(ProfileTest, WriteKeepsLfStyleAndAddsMissingBreak)
{
    TestFolder::Write(file, "[A]\nk=v");
    ASSERT_TRUE(WritePrivateProfileString("A", "n", "w", file.c_str()));
    // The last line had no break, so one is added first; otherwise the result would be "k=vn=w".
    // The new line follows the file's LF style.
    EXPECT_EQ(TestFolder::Read(file), "[A]\nk=v\nn=w\n");
    std::string fresh = folder.File("fresh.ini");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", fresh.c_str()));
    // A new file has no style to follow and gets CR LF.
    EXPECT_EQ(TestFolder::Read(fresh), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileTest, WriteSectionReplacesBody)
{
    TestFolder::Write(file, "[A]\r\nold=1\r\n; gone too\r\n[B]\r\nx=1\r\n[a]\r\ndup=2\r\n");
    // The literal's own final NUL follows the written one, which makes the double NUL that ends
    // the list.
    const char lines[] = "one=1\0two=2\0";
    ASSERT_TRUE(WritePrivateProfileSection("A", lines, file.c_str()));
    // The comment in the old body goes as well, and so does the second block [a]. If it stayed,
    // its dup=2 would still be read as part of the section.
    EXPECT_EQ(TestFolder::Read(file), "[A]\r\none=1\r\ntwo=2\r\n[B]\r\nx=1\r\n");
    DWORD n = 0;
    std::string listed = GetList("a", file, 64, &n, true);
    EXPECT_EQ(listed.substr(0, n + 1), std::string("one=1\0two=2\0\0", 13));
    ASSERT_TRUE(WritePrivateProfileSection("New", "k=v\0", file.c_str()));
    EXPECT_EQ(Get("New", "k", "", file), "v");
    // Null lines remove the section, header included.
    ASSERT_TRUE(WritePrivateProfileSection("New", nullptr, file.c_str()));
    EXPECT_EQ(Get("New", "k", "gone", file), "gone");
}

TEST_F(ProfileTest, RefusesWhatWouldNotReadBack)
{
    // Kept to show at the end that none of the refused calls changed a byte.
    std::string before = TestFolder::Read(file);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"PLAZA", "HOME", "a\r\nInjected=1"},
        {"PLAZA", "a=b", "v"},
        {"PLA\nZA", "k", "v"},
        {"PLAZA", ";k", "v"},
        {"PLAZA", "", "v"},
        {nullptr, "k", "v"},
    };
    for (const Case& c : cases) {
        // Cleared each time, so an error left by the previous case cannot satisfy the check.
        SetLastError(0);
        // "a=b" would read back as key a, ";k" as a comment, and a line break in a section name
        // would split the header.
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // Entries are separated by NULs, so a line break inside one is refused just as it is in a
    // value.
    EXPECT_FALSE(WritePrivateProfileSection("PLAZA", "a=1\nb=2\0", file.c_str()));
    EXPECT_EQ(TestFolder::Read(file), before);
}

TEST_F(ProfileTest, WriteFailuresLeaveFilesAlone)
{
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", folder.File("no/such/dir.ini").c_str()));
    // Missing parent folders are reported, not created.
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A folder given as the file is neither read nor replaced.
    std::filesystem::create_directory(folder.File("adir"));
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", folder.File("adir").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("adir")));

    // The file keeps its mode, and no temporary file is left behind.
    chmod(file.c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", file.c_str()));
    struct stat st{};
    stat(file.c_str(), &st);
    // Holds after a successful write, so replacing the contents must carry the old mode over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(folder.Path()))
        entries += e.is_regular_file() ? 1 : 0;
    // Only AppConfig.ini may remain; adir is not a regular file and is not counted.
    EXPECT_EQ(entries, 1);
}

}  // namespace
