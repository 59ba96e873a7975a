/*
 * Checks how service addresses are read from a section of an ini file and how one of them is
 * picked. ReadServiceSection adds name and address pairs to a ServiceAddressList, whose index
 * stays -1 until PickServiceAddress chooses an entry. A further pick drops the entry in use and
 * chooses among the rest, so repeated picks empty the list. The pick tests pass their own draw
 * function and so have no chance in them.
 */
#include "common/ServiceSection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

class ServiceSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side from sharing a file.
        path_ = ::testing::TempDir() + "service_section_" + std::to_string(getpid()) + ".ini";
    }
    void TearDown() override { std::remove(path_.c_str()); }
    void Write(const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and can be read at once. An earlier text is replaced.
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    }
    std::string path_;
};

TEST_F(ServiceSectionTest, ReadsLinesInFileOrderAndSplitsAtFirstEquals) {
    Write("[Other]\nx=http://127.0.0.1:9/\n"
          "[ClientService]\na=http://127.0.0.1:1/s\nb=http://127.0.0.1:2/s?k=v\nc=http://127.0.0.1:3/s\n");
    ServiceAddressList list;
    ASSERT_EQ(ReadServiceSection(path_.c_str(), "ClientService", list), 3);
    EXPECT_EQ(list.names, (std::vector<std::string>{"a", "b", "c"}));
    // The address itself contains an equals sign, so splitting at the last one would cut it.
    EXPECT_EQ(list.addresses[1], "http://127.0.0.1:2/s?k=v");
    EXPECT_EQ(list.index, -1);
}

TEST_F(ServiceSectionTest, MissingFileOrSectionLeavesTheListsAlone) {
    ServiceAddressList list;
    list.names = {"keep"};
    list.addresses = {"http://127.0.0.1:1/"};
    // A missing file gives -1, while an empty section and an absent one both give 0; the entry
    // already in the list must survive all three calls.
    EXPECT_EQ(ReadServiceSection((path_ + ".none").c_str(), "ClientService", list), -1);
    Write("[PLAZA]\nHOME=x\n[ClientService]\n");
    EXPECT_EQ(ReadServiceSection(path_.c_str(), "ClientService", list), 0);
    EXPECT_EQ(ReadServiceSection(path_.c_str(), "UserService", list), 0);
    EXPECT_EQ(list.names, std::vector<std::string>{"keep"});
}

TEST_F(ServiceSectionTest, OverlongLineIsSkippedWhole) {
    // 19 + 300 characters of address, 324 with "long=". The line must vanish whole: neither a cut
    // address nor its tail may count as an entry, hence the result 1.
    std::string longUrl = "http://127.0.0.1:1/" + std::string(300, 'p');
    Write("[ClientService]\nlong=" + longUrl + "\nok=http://127.0.0.1:2/\n");
    ServiceAddressList list;
    ASSERT_EQ(ReadServiceSection(path_.c_str(), "ClientService", list), 1);
    EXPECT_EQ(list.names[0], "ok");
}

TEST(PickServiceAddressTest, DropsTheFailedEntryAndDrawsAmongTheRest) {
    ServiceAddressList list;
    list.names = {"a", "b", "c"};
    list.addresses = {"A", "B", "C"};
    int asked = 0;
    // Picks the last entry and notes how many it was offered, so the tests see the size of the
    // list at the time of the draw.
    auto draw = [&](int count) { asked = count; return count - 1; };

    const std::string* picked = PickServiceAddress(list, draw);  // nothing in use yet: no drop
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(*picked, "C");
    EXPECT_EQ(list.CurrentName(), "c");

    picked = PickServiceAddress(list, draw);  // drops c
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(*picked, "B");
    EXPECT_EQ(list.names, (std::vector<std::string>{"a", "b"}));

    // Cleared because it still holds 2 from the pick before; staying 0 shows that draw was not
    // called.
    asked = 0;
    picked = PickServiceAddress(list, draw);  // drops b; one left: taken without a draw
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(*picked, "A");
    EXPECT_EQ(list.index, 0);

    EXPECT_EQ(PickServiceAddress(list, draw), nullptr);  // drops a: none left
    EXPECT_EQ(list.index, -1);
    EXPECT_EQ(list.CurrentName(), "");
    // Picking from the emptied list gives null again, with index at -1 and nothing to drop.
    EXPECT_EQ(PickServiceAddress(list, draw), nullptr);
}

}  // namespace
