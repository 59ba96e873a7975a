/*
 * Tests the pack reader against a tiny pack kept here as bytes and against the built Frame.dat
 * found through VELK_BIN_DIR. The loader takes only a path, so the tiny pack and its broken
 * variants are first written to a file by WriteTemp. The first tests cover lookups, pointer
 * lifetime and error texts; the later ones damage the real pack at random, look for the images by
 * name and check the time stamps in its tree.
 */
#include "kits/sharekit/ResData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Without VELK_BIN_DIR the pack is looked for below the current directory.
std::string PackPath() {
    const char* bin = std::getenv("VELK_BIN_DIR");
    return std::string(bin ? bin : ".") + "/Res/Frame.dat";
}

// A missing file gives an empty vector, so callers assert the size before they index the header.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Writing to the same name again replaces the old content, which the tests with many rounds rely
// on.
std::string WriteTemp(const std::string& name, const std::vector<unsigned char>& bytes) {
    // Each test has its own home folder.
    const char* home = std::getenv("HOME");
    const std::string path = (std::filesystem::path(home ? home : ".") / ("sharekit_" + name)).string();
    // The stream is a temporary that closes at the end of this statement, so the bytes are flushed
    // before a reader opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A resource file of format 1 holding Frame/A.bmp ("hello") and Frame/B.png ("worldx").
const std::vector<unsigned char> kSmallPack{
    0x71, 0x72, 0x65, 0x73, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x57, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00,
    0x00, 0x27, 0x00, 0x00, 0x00, 0x06, 0x77, 0x6f, 0x72, 0x6c, 0x64, 0x78, 0x00, 0x00, 0x00, 0x05, 0x68, 0x65,
    0x6c, 0x6c, 0x6f, 0x00, 0x05, 0x00, 0x4d, 0x88, 0x35, 0x00, 0x46, 0x00, 0x72, 0x00, 0x61, 0x00, 0x6d, 0x00,
    0x65, 0x00, 0x05, 0x00, 0x45, 0x57, 0x47, 0x00, 0x42, 0x00, 0x2e, 0x00, 0x70, 0x00, 0x6e, 0x00, 0x67, 0x00,
    0x05, 0x00, 0x44, 0x49, 0x40, 0x00, 0x41, 0x00, 0x2e, 0x00, 0x62, 0x00, 0x6d, 0x00, 0x70, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
// Nodes of format 1 are 14 bytes, hence 0x65 and 0x73 for neighbours. Within a node the flags are
// at 4, and at 10 stands the first child of a folder or the data offset of a file. These positions
// must be worked out again if kSmallPack changes.
constexpr size_t kFolderFirstChild = 0x65 + 10;  // the "Frame" folder's first child index
constexpr size_t kFileAFlags = 0x73 + 4;         // flags of Frame/A.bmp
constexpr size_t kFileAData = 0x73 + 10;         // data offset of Frame/A.bmp

std::string Read(CResData& res, const char* name) {
    // 99 is the length of neither packed file, so a size that ReadData left untouched would not
    // give the expected text. A missing name becomes "<null>", which keeps it apart from an empty
    // file.
    unsigned long size = 99;
    unsigned char* bytes = res.ReadData(name, size);
    return bytes ? std::string(reinterpret_cast<char*>(bytes), size) : std::string("<null>");
}

TEST(ResData, SmallPackReadsByPackNameInAnySpelling) {
    CResData res;
    ASSERT_TRUE(res.LoadResFromData(WriteTemp("small.dat", kSmallPack))) << res.GetLastError();
    // All four spellings fold to the key "frame/a.bmp": either separator, any ASCII case, and a
    // leading separator dropped.
    for (const char* name : {"Frame\\A.bmp", "Frame/A.bmp", "frame\\a.BMP", "\\Frame\\A.bmp"}) {
        EXPECT_EQ(Read(res, name), "hello") << name;
    }
    EXPECT_EQ(Read(res, "Frame\\B.png"), "worldx");
    // The names come back with the case stored in the pack, not the folded key.
    EXPECT_EQ(res.GetNames(), (std::vector<std::string>{"Frame\\A.bmp", "Frame\\B.png"}));
}

TEST(ResData, MissingNamesAndFoldersGiveNull) {
    CResData res;
    ASSERT_TRUE(res.LoadResFromData(WriteTemp("small2.dat", kSmallPack)));
    unsigned long size = 7;
    // "Frame" is in the tree, but only files become entries, so a folder reads as missing. "A.bmp"
    // fails because the folder is part of the key.
    for (const char* name : {"Frame\\C.bmp", "Frame", "A.bmp", "", "Frame\\A.bmp\\x"}) {
        // Set again each round, so the zero below must come from this very call.
        size = 7;
        EXPECT_EQ(res.ReadData(name, size), nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
    }
    // The const char* overload turns null into an empty name, which is not in this pack.
    EXPECT_EQ(res.ReadData(static_cast<const char*>(nullptr), size), nullptr);
}

TEST(ResData, BytesStayValidUntilAnotherLoad) {
    CResData res;
    ASSERT_TRUE(res.LoadResFromData(WriteTemp("small3.dat", kSmallPack)));
    unsigned long size = 0;
    unsigned char* first = res.ReadData("Frame\\A.bmp", size);
    // Lookups do not touch the buffer, so the address taken before must still hold afterwards.
    for (int i = 0; i < 50; ++i) res.ReadData("Frame\\B.png", size);
    EXPECT_EQ(res.ReadData("Frame\\A.bmp", size), first);
    EXPECT_EQ(std::memcmp(first, "hello", 5), 0);

    // Even a load that cannot open its file drops the old pack first; first must not be used from
    // here on.
    EXPECT_FALSE(res.LoadResFromData(std::string("/nonexistent/Frame.dat")));
    EXPECT_FALSE(res.IsLoaded());
    EXPECT_EQ(res.ReadData("Frame\\A.bmp", size), nullptr);
}

TEST(ResData, UnusablePacksFailClearly) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        // Only a fragment of the expected message, since some messages go on with a path or a
        // number.
        const char* error;
    };
    // Overwrites bytes in place and keeps the length; at plus the size of value must stay within
    // the pack. Values are given big-endian, as in the file.
    auto patched = [](size_t at, std::vector<unsigned char> value) {
        std::vector<unsigned char> bytes = kSmallPack;
        std::copy(value.begin(), value.end(), bytes.begin() + std::ptrdiff_t(at));
        return bytes;
    };
    // Each case is meant to stop at a different check. The text file is 20 bytes, exactly a
    // header's length, so it passes the size test and fails on the magic. The truncated pack loses
    // more than one 14-byte node from its end, so the folder's children no longer fit the node
    // count.
    std::vector<Case> cases{
        {"empty file", {}, "bad header"},
        {"text file", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!', '!', '!'},
         "bad header"},
        {"future version", patched(4, {0, 0, 0, 9}), "version"},
        {"tree past the end", patched(8, {0, 0, 0x10, 0}), "out of range"},
        {"folder pointing at the root", patched(kFolderFirstChild, {0, 0, 0, 0}), "loop"},
        {"compressed entry", patched(kFileAFlags, {0, 1}), "compressed"},
        {"data past the end", patched(kFileAData, {0, 0, 0x7f, 0}), "out of range"},
        {"truncated", std::vector<unsigned char>(kSmallPack.begin(), kSmallPack.end() - 20), "out of range"},
    };
    for (const Case& c : cases) {
        // A new object per case, so an error text left by the previous one cannot satisfy the
        // check.
        CResData res;
        EXPECT_FALSE(res.LoadResFromData(WriteTemp("bad.dat", c.bytes))) << c.what;
        EXPECT_FALSE(res.IsLoaded()) << c.what;
        EXPECT_NE(res.GetLastError().find(c.error), std::string::npos) << c.what << ": " << res.GetLastError();
        unsigned long size = 1;
        EXPECT_EQ(res.ReadData("Frame\\A.bmp", size), nullptr) << c.what;
    }
    CResData none;
    EXPECT_FALSE(none.LoadResFromData(std::string()));
    EXPECT_FALSE(none.LoadResFromData(std::string("/nonexistent/Frame.dat")));
    // The empty path failed with another text; the second load must have replaced it.
    EXPECT_NE(none.GetLastError().find("cannot open"), std::string::npos);
}

// Any damage to the index of the real pack either fails the load or leaves every entry inside
// the file (the sanitizer build checks the reads).
TEST(ResData, DamagedRealPackNeverReadsOutOfBounds) {
    const std::vector<unsigned char> pack = ReadFile(PackPath());
    ASSERT_GT(pack.size(), 1000u) << PackPath();
    // Header bytes 16 to 19, big-endian, as Parse reads them.
    const size_t namesOffset = (size_t(pack[16]) << 24) | (size_t(pack[17]) << 16) | (size_t(pack[18]) << 8) | pack[19];
    // Also keeps the modulo operations below from dividing by zero.
    ASSERT_LT(namesOffset, pack.size());
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<unsigned char> bytes = pack;
        const int flips = 1 + int(random() % 4);
        // One to four bytes change per round. Every tenth round aims at the 20 header bytes, the
        // others at the range from the names to the end.
        for (int i = 0; i < flips; ++i) {
            // The names and the tree sit behind the data.
            const size_t at = round % 10 == 0 ? random() % 20 : namesOffset + random() % (pack.size() - namesOffset);
            bytes[at] = static_cast<unsigned char>(random());
        }
        // Every third round also cuts the file at a random point at or behind the start of the
        // names.
        if (round % 3 == 0) bytes.resize(namesOffset + random() % (pack.size() - namesOffset));
        CResData res;
        // A refused load is a good outcome here; only packs that still load have their entries
        // read.
        if (!res.LoadResFromData(WriteTemp("damaged.dat", bytes))) continue;
        for (const std::string& name : res.GetNames()) {
            unsigned long size = 0;
            unsigned char* data = res.ReadData(name, size);
            ASSERT_NE(data, nullptr);
            // volatile keeps the compiler from dropping the loop, so every byte of the entry is
            // really read.
            volatile unsigned char sum = 0;
            for (unsigned long k = 0; k < size; ++k) sum = static_cast<unsigned char>(sum + data[k]);
        }
    }
}

// The hall reads these names; each must be in the pack as a bitmap or a PNG file.
TEST(ResData, RealPackHoldsEveryImageTheHallReads) {
    CResData res;
    ASSERT_TRUE(res.LoadResFromData(PackPath())) << res.GetLastError();
    std::vector<std::string> names{
        "FRAME_BG_TREE_TOPBAR.bmp", "FRAME_BG_TREE_TOPBAR_L.bmp", "GameStation.bmp", "TreeItemBG.bmp",
        "TreeItemExpand.bmp", "FRAME_BG_TABBAR.bmp", "tab_close03.png", "HTML_BAR_BG.bmp", "TABLE_BG.bmp",
        "BT_WEB_BEFORE.bmp", "BT_WEB_BRUSH.bmp", "BT_WEB_HOME.bmp", "BT_WEB_NEXT.bmp", "BT_WEB_STOP.bmp",
        "SKIN_WND_LEFT.png", "FRAME_BG_TOPL.png", "FRAME_BG_TOPM.bmp", "FRAME_BG_TOPR.png", "FRAME_BG_MIDDLEL.bmp",
        "FRAME_BG_MIDDLER.bmp", "FRAME_BG_BOTTOML.png", "FRAME_BG_BOTTOMM.bmp", "FRAME_BG_BOTTOMR.png",
        "FRAME_BG_ML_TOP.png", "FRAME_BG_MR_TOP.png", "TopBtnSpliter.png", "header_photo.png", "header_photo_hov.png",
        "ImageLeftArrowBtn.bmp", "ImageRightArrowBtn.bmp", "btnAbout.bmp", "FRAME_MIN.bmp", "FRAME_RESORE.bmp",
        "FRAME_MAX.bmp", "ABOUT_DLG_BG.bmp", "btnUpdateDlgClose.bmp", "person_set_face.png", "photo_hover.png",
        "photo_show.png", "btnOk.bmp", "btnCancel.bmp", "person_button.bmp", "person_button02.bmp",
        "DownloadLastPage.bmp", "DownloadNextPage.bmp", "btCopyDownloadURL.bmp", "btCancelDownloadOne.bmp",
        "btCancelDownloadAll.bmp", "btDownloadRetry.bmp", "DlgDownloadclose.bmp", "DOWN_LOAD_SCALE.png",
        "DOWN_LOAD_ITEM.bmp", "DlgDownloadBg.png"};
    // Adds twelve names; n = 3 gives FRAME_BT_BUTTON_3.png and FRAME_BT_BUTTON_31.png.
    for (int n = 1; n <= 6; ++n) {
        names.push_back("FRAME_BT_BUTTON_" + std::to_string(n) + ".png");
        names.push_back("FRAME_BT_BUTTON_" + std::to_string(n) + "1.png");
    }
    for (const char* base : {"btLogonClose.bmp", "btnUpdateDlgOK.bmp", "btnUpdateDlgCancel.bmp", "COLLOCATE_BAR_BT.png",
                             "person_big_bg.png", "FRAME_CLOSE.bmp", "btn_SetFacekit.bmp"}) {
        const std::string b(base);
        const size_t dot = b.rfind('.');
        // The suffix goes before the extension: FRAME_CLOSE.bmp also asks for FRAME_CLOSE_125.bmp,
        // FRAME_CLOSE_150.bmp and FRAME_CLOSE_200.bmp.
        for (const char* suffix : {"", "_125", "_150", "_200"}) names.push_back(b.substr(0, dot) + suffix + b.substr(dot));
    }
    for (const std::string& name : names) {
        unsigned long size = 0;
        const unsigned char* data = res.ReadData("Frame\\" + name, size);
        // Asserted, not expected: the signature check below reads through data, and the size check
        // ensures those bytes exist.
        ASSERT_NE(data, nullptr) << name;
        const bool bmp = name.ends_with(".bmp");
        ASSERT_GT(size, 26u) << name;
        // The content must match the extension: BM for a bitmap, byte 0x89 and then PNG for the
        // rest.
        if (bmp)
            EXPECT_TRUE(data[0] == 'B' && data[1] == 'M') << name;
        else
            EXPECT_EQ(std::memcmp(data, "\x89PNG", 4), 0) << name;
    }
}

TEST(ResData, RealPackIsTheSameOnEveryBuild) {
    // rcc stamps each file with its modification time unless told otherwise; the build fixes the
    // stamp to one second so the pack does not change from build to build.
    const std::vector<unsigned char> pack = ReadFile(PackPath());
    ASSERT_GE(pack.size(), 20u);
    // The lowest byte of the 32-bit version is enough for the small numbers in use. Nodes carry a
    // time stamp only from version 2 on.
    const unsigned version = pack[7];
    ASSERT_GE(version, 2u);
    const size_t tree = (size_t(pack[8]) << 24) | (size_t(pack[9]) << 16) | (size_t(pack[10]) << 8) | pack[11];
    // Steps through the nodes in file order without following folders. This relies on the tree
    // being the last block of the file, as any bytes behind it would be taken for nodes.
    for (size_t node = tree; node + 22 <= pack.size(); node += 22) {
        // The flags are 16 bits big-endian at node + 4, so the folder bit is in the second byte.
        const bool folder = pack[node + 5] & 0x02;
        if (folder) continue;
        unsigned long long stamp = 0;
        // The stamp is the 8 bytes behind the 14 that version 1 has. Its last two bytes 03 E8 give
        // 3 * 256 + 232 = 1000, one second in milliseconds.
        for (int i = 0; i < 8; ++i) stamp = (stamp << 8) | pack[node + 14 + i];
        EXPECT_EQ(stamp, 1000u) << "node at " << node;
    }
}

}  // namespace
