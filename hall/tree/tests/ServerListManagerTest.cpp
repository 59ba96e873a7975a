/*
 * Feeds record lists through CServiceListLoader into a CServerListManager and checks both the tree
 * that results and the calls its sink receives. The registry is an input as well: the fixture
 * registers one application whose file exists and one whose file does not, and played slots decide
 * which kinds get a copy under the recent type. Records are placed in list order, so a parent has
 * to come before its children, and a played slot has to be written before the call that first adds
 * its kind. RecordingSink turns the notifications into text, which lets one comparison cover
 * names, parents and order.
 */
#include "hall/tree/ServerListManager.h"
#include "hall/tree/ServiceListLoader.h"
#include "hall/tree/tests/TreeTestSupport.h"
#include "platform/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using ::testing::ElementsAre;

namespace {

// SetUp deletes this branch, so played slots written by one test do not give recent copies in the
// next.
const char* const kPlayedRoot = "Software\\Morlan\\VelkClient\\PlayedRecord";

class ServerListManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry outlives the fixture and there is no cleanup after a test, so both branches
        // are emptied before one starts.
        RegDeleteTree(HKEY_CURRENT_USER, kPlayedRoot);
        RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\TreeTest");
        m_Manager.SetServerListSink(&m_Sink);
        m_strExe = std::string(std::getenv("HOME")) + "/tree-test-app";
        // The temporary stream closes at the end of the statement, so the file is on disk before a
        // list is loaded.
        std::ofstream(m_strExe) << "app";
        RegWriteString(HKEY_LOCAL_MACHINE, "Software\\TreeTest\\Beam", "location", m_strExe);
        RegWriteString(HKEY_LOCAL_MACHINE, "Software\\TreeTest\\Beam", "version", "2.1");
        // The location is recorded but this file is not created: a registry entry alone must not
        // count as installed.
        RegWriteString(HKEY_LOCAL_MACHINE, "Software\\TreeTest\\Gone", "location", m_strExe + ".missing");
    }

    // Writes both values as DWORDs. With added = 0 the slot exists and names a kind but is not
    // counted.
    void Played(int slot, DWORD kind, DWORD added = 1) {
        const std::string key = CServerListManager::PlayedRecordKey(slot);
        RegWriteDword(HKEY_CURRENT_USER, key, "bAddGame", added);
        RegWriteDword(HKEY_CURRENT_USER, key, "GameKindID", kind);
    }

    // Types 1 and 101, kinds 10 and 11 under type 1, a web service, an installed and a missing
    // application.
    std::vector<tagServiceInfo> List() {
        // The arguments are level, id, parent id and name, then the registry key or, after an
        // empty key, the web address. Ids are matched per level: parent 1 of a kind is a type,
        // parent 10 of a service is a kind.
        return {
            ServiceEntry(1, 1, 0, "设计软件"),
            ServiceEntry(1, 101, 0, "最近使用"),
            ServiceEntry(2, 10, 1, "结构"),
            ServiceEntry(2, 11, 1, "网页"),
            ServiceEntry(3, 200, 10, "梁计算", "Software\\TreeTest\\Beam"),
            ServiceEntry(3, 201, 10, "未装", "Software\\TreeTest\\Gone"),
            ServiceEntry(3, 300, 11, "在线", "", "http://127.0.0.1/room"),
        };
    }

    CServerListManager m_Manager;
    RecordingSink m_Sink;
    std::string m_strExe;
};

TEST_F(ServerListManagerTest, BuildsTheTreeInListOrder) {
    CServiceListLoader::AddServiceList(m_Manager, List());
    // An entry reads "add child < parent", where "inside" stands for the root. The root itself
    // causes no add call.
    EXPECT_THAT(m_Sink.calls, ElementsAre("add 设计软件 < inside", "add 最近使用 < inside", "add 结构 < 设计软件",
                                          "add 网页 < 设计软件", "add 梁计算 < 结构", "add 未装 < 结构",
                                          "add 在线 < 网页"));
    ASSERT_NE(m_Manager.GetRootItem(), nullptr);
    EXPECT_STREQ(m_Manager.GetRootItem()->m_ListInsideInfo.szName, "栖岩大厅");
    EXPECT_EQ(m_Manager.GetRootItem()->GetChildCount(), 2);

    CListServer* beam = m_Manager.SearchServerItem(200);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->m_bInstalled, 1);
    EXPECT_EQ(beam->m_ListServerInfo.szLocation, m_strExe);
    EXPECT_STREQ(beam->m_ListServerInfo.szInstalledVersion, "2.1");
    // A list record does not fill the lowest version; it stays empty until ApplyAppVersions brings
    // one.
    EXPECT_STREQ(beam->m_ListServerInfo.szLowestVersion, "");
    // Kinds are indexed in the order they were added, so index 0 is kind 10 and index 1 is kind
    // 11.
    EXPECT_EQ(beam->m_pListKind, m_Manager.EnumKindItem(0));
    EXPECT_EQ(m_Manager.SearchServerItem(201)->m_bInstalled, 0);
    EXPECT_EQ(m_Manager.SearchServerItem(300)->m_bInstalled, 1);  // a web service with an address

    EXPECT_EQ(m_Manager.EnumTypeItem(1)->m_ListTypeInfo.wTypeID, 101);
    EXPECT_EQ(m_Manager.EnumTypeItem(2), nullptr);  // index equal to the count
    EXPECT_EQ(m_Manager.EnumKindItem(2), nullptr);
    // The last argument decides whether the search goes below the direct children. A service is a
    // direct child of its kind, so false is enough here, while from the type it lies two levels
    // down and is found only with true.
    EXPECT_EQ(m_Manager.EnumKindItem(0)->FindServerItem(10, 201, false), m_Manager.SearchServerItem(201));
    EXPECT_EQ(m_Manager.EnumTypeItem(0)->FindServerItem(10, 201, false), nullptr);
    EXPECT_EQ(m_Manager.EnumTypeItem(0)->FindServerItem(10, 201, true), m_Manager.SearchServerItem(201));
}

TEST_F(ServerListManagerTest, DropsWhatItCannotPlaceOrAlreadyHolds) {
    // A dropped record is not kept for later. Kind 20 comes before type 2 and stays out although
    // the type follows, and that in turn costs service 402 its parent. Only type 2, kind 21 and
    // service 403 remain.
    CServiceListLoader::AddServiceList(m_Manager, {
        ServiceEntry(2, 20, 2, "早到"),        // kind before its type
        ServiceEntry(1, 2, 0, "类型"),
        ServiceEntry(2, 21, 2, "种类"),
        ServiceEntry(3, 400, 0, "无父"),       // level 3 without a parent
        ServiceEntry(1, 3, 5, "有父类型"),     // level 1 with a parent
        ServiceEntry(3, 401, 99, "无种类"),    // unknown kind
        ServiceEntry(3, 402, 20, "早到的服务"),  // its kind was dropped
        ServiceEntry(3, 403, 21, "服务"),
    });
    EXPECT_THAT(m_Sink.calls, ElementsAre("add 类型 < inside", "add 种类 < 类型", "add 服务 < 种类"));

    m_Sink.calls.clear();
    // The same ids come with new names, so an overwritten node would show in the name check below
    // even if no add was reported.
    CServiceListLoader::AddServiceList(m_Manager, {ServiceEntry(1, 2, 0, "类型2"), ServiceEntry(2, 21, 2, "种类2"),
                                                   ServiceEntry(3, 403, 21, "服务2")});
    EXPECT_TRUE(m_Sink.calls.empty());  // the first record wins
    EXPECT_STREQ(m_Manager.SearchServerItem(403)->m_ListServerInfo.szServerName, "服务");

    // Empty input is not treated alike: the type call returns false for it, the kind and server
    // calls return true. None of them notifies the sink.
    EXPECT_FALSE(m_Manager.AddTypeRecords(nullptr, 0));
    EXPECT_TRUE(m_Manager.AddKindRecords(nullptr, 0));
    EXPECT_TRUE(m_Manager.AddServerRecords(nullptr, 0));
    EXPECT_TRUE(m_Sink.calls.empty());
}

TEST_F(ServerListManagerTest, ServiceUnderTwoKindsGivesTwoNodesFirstOneFound) {
    CServiceListLoader::AddServiceList(m_Manager, List());
    // Id 300 already lies under kind 11. Duplicates are judged within one kind, so the same id
    // under kind 10 becomes a second node.
    CServiceListLoader::AddServiceList(m_Manager, {ServiceEntry(3, 300, 10, "在线二", "", "http://127.0.0.1/b")});
    // Kind 10 stands before kind 11, so a walk through the kinds in order would meet the newer
    // node first. The search must return the node that was added first.
    CListServer* first = m_Manager.SearchServerItem(300);
    EXPECT_STREQ(first->m_ListServerInfo.szServerName, "在线");
    EXPECT_EQ(m_Manager.EnumKindItem(0)->FindServerItem(10, 300, false)->m_ListServerInfo.szServerName,
              std::string("在线二"));
}

// 200,000 services in 20 kinds: ids past 65,535 wrap to 16 bits, so under one kind the later
// of two wrapped ids is dropped, while across kinds both stay and the search finds the first.
TEST_F(ServerListManagerTest, TwoHundredThousandServicesKeepTheRules) {
    std::vector<tagServiceInfo> list{ServiceEntry(1, 1, 0, "类型")};
    for (int k = 0; k < 20; ++k) list.push_back(ServiceEntry(2, 10 + k, 1, "种类" + std::to_string(k)));
    // Service i goes to kind 10 + i % 20, so each kind receives 200,000 / 20 = 10,000 services.
    for (int i = 0; i < 200000; ++i)
        list.push_back(ServiceEntry(3, i, 10 + i % 20, "s" + std::to_string(i), "", "http://127.0.0.1/r"));
    m_Sink.calls.clear();
    CServiceListLoader::AddServiceList(m_Manager, list);
    // Two services share a kind and a wrapped id only when their numbers differ by a multiple of
    // 327,680 (65,536 and 20): none here, so the type, the kinds and every service are placed.
    EXPECT_EQ(m_Sink.calls.size(), 1u + 20u + 200000u);
    // 65,543 is 65,536 + 7, so it is stored as id 7 too. It arrives later and under another kind,
    // so both nodes exist and the search gives the earlier one.
    EXPECT_STREQ(m_Manager.SearchServerItem(7)->m_ListServerInfo.szServerName, "s7");  // not s65543
    EXPECT_STREQ(m_Manager.SearchServerItem(65535)->m_ListServerInfo.szServerName, "s65535");
    // 7 % 20 = 7 puts the service under kind 17, which has index 7 because the kinds start at 10.
    EXPECT_EQ(m_Manager.SearchServerItem(7)->m_pListKind, m_Manager.EnumKindItem(7));
    CListKind* kind = m_Manager.EnumKindItem(3);  // kind 13: 65,543 wraps to 7 and lies here
    EXPECT_EQ(kind->GetChildCount(), 10000);
    EXPECT_STREQ(kind->FindServerItem(13, 7, false)->m_ListServerInfo.szServerName, "s65543");
    m_Sink.calls.clear();
    // The same list again adds nothing; a wrapped id repeated under its own kind is dropped.
    CServiceListLoader::AddServiceList(m_Manager, list);
    // 65,556 wraps to 20, and kind 10 already holds s20 because 20 % 20 = 0. The new record is
    // therefore a duplicate.
    CServiceListLoader::AddServiceList(m_Manager, {ServiceEntry(3, 65536 + 20, 10, "wrapped")});
    EXPECT_TRUE(m_Sink.calls.empty());
    EXPECT_STREQ(m_Manager.SearchServerItem(20)->m_ListServerInfo.szServerName, "s20");
}

TEST_F(ServerListManagerTest, RecentKindsFromPlayedSlots) {
    // The slots must be in place before AddServiceList, because the copies are made while the
    // kinds are being added. Of the six slots only 0 and 5 have a counting flag of the right type
    // and a kind that exists.
    Played(0, 10);
    Played(1, 77);                 // names no kind
    Played(2, 11, 0);              // not counted
    RegWriteString(HKEY_CURRENT_USER, CServerListManager::PlayedRecordKey(3), "bAddGame", "1");  // wrong type
    RegWriteDword(HKEY_CURRENT_USER, CServerListManager::PlayedRecordKey(3), "GameKindID", 11);
    RegWriteDword(HKEY_CURRENT_USER, CServerListManager::PlayedRecordKey(4), "bAddGame", 1);   // no kind value
    Played(5, 10);                 // the same kind twice gives two copies

    CServiceListLoader::AddServiceList(m_Manager, List());
    ASSERT_NE(m_Manager.EnumRecentKindItem(0), nullptr);
    ASSERT_NE(m_Manager.EnumRecentKindItem(1), nullptr);
    EXPECT_EQ(m_Manager.EnumRecentKindItem(2), nullptr);
    CListKind* recent = m_Manager.EnumRecentKindItem(0);
    // The copy keeps kind id 10 but carries the recent type's id instead of type 1, and hangs
    // under type 101, which has index 1.
    EXPECT_EQ(recent->m_ListKindInfo.wTypeID, RECENT_TYPE_ID);
    EXPECT_EQ(recent->m_ListKindInfo.wKindID, 10);
    EXPECT_EQ(recent->GetParentItem(), m_Manager.EnumTypeItem(1));
    EXPECT_EQ(m_Manager.EnumKindItem(2), nullptr);  // copies are not real kinds

    // Both copies of kind 10 appear right after the original and before kind 11 is added. Each
    // service of kind 10 is then reported twice, first for the original and then for its copy; the
    // text is the same because the two kinds share a name.
    EXPECT_THAT(m_Sink.calls,
                ElementsAre("add 设计软件 < inside", "add 最近使用 < inside", "add 结构 < 设计软件",
                            "add 结构 < 最近使用", "add 结构 < 最近使用",  // the rebuild after kind 10
                            "add 网页 < 设计软件",                        // kind 11: its rebuild adds none
                            "add 梁计算 < 结构", "add 梁计算 < 结构", "add 未装 < 结构", "add 未装 < 结构",
                            "add 在线 < 网页"));
    // Only the first copy of the kind gets service copies (the first recent match).
    EXPECT_EQ(recent->GetChildCount(), 2);
    EXPECT_EQ(m_Manager.EnumRecentKindItem(1)->GetChildCount(), 0);

    // Children of a kind are service nodes, which makes the cast valid. Index 0 is the copy of
    // service 200, the first one placed under kind 10.
    CListServer* copy = static_cast<CListServer*>(recent->GetChildItem(0));
    CListServer* beam = m_Manager.SearchServerItem(200);
    EXPECT_NE(copy, beam);
    EXPECT_EQ(copy->m_pListKind, recent);
    EXPECT_EQ(copy->m_bInstalled, beam->m_bInstalled);

    tagAppVersion version;
    version.ServiceID = "200";
    version.LowestVersion = "1.5";
    version.VersionInfo = "修正";
    // No node has id 999, so this record must be passed over without disturbing the one for 200.
    tagAppVersion unknown;
    unknown.ServiceID = "999";
    unknown.LowestVersion = "9";
    CServiceListLoader::ApplyAppVersions(m_Manager, {version, unknown});
    EXPECT_STREQ(beam->m_ListServerInfo.szLowestVersion, "1.5");
    EXPECT_EQ(beam->m_ListServerInfo.strUpdateInfo, "修正");
    // The copy starts the same program, so it carries the same bound and notes.
    EXPECT_STREQ(copy->m_ListServerInfo.szLowestVersion, "1.5");
    EXPECT_EQ(copy->m_ListServerInfo.strUpdateInfo, "修正");
}

TEST_F(ServerListManagerTest, PlayedKindFromAnEarlierCallGetsNoCopy) {
    CServiceListLoader::AddServiceList(m_Manager, List());
    // The slot is written after kind 10 was placed. The second call finds the kind present and
    // drops its record, so no recent copy is built for it.
    Played(0, 10);
    CServiceListLoader::AddServiceList(m_Manager, List());
    EXPECT_EQ(m_Manager.EnumRecentKindItem(0), nullptr);
}

TEST_F(ServerListManagerTest, WithoutRecentTypeTheCopyStandsAtTheTop) {
    Played(0, 10);
    CServiceListLoader::AddServiceList(m_Manager, {ServiceEntry(1, 1, 0, "设计软件"), ServiceEntry(2, 10, 1, "结构"),
                                                   ServiceEntry(3, 200, 10, "梁计算", "Software\\TreeTest\\Beam")});
    // The list has no type 101, so the copy has no parent, which the sink shows as "-". It still
    // receives its copy of the service.
    EXPECT_THAT(m_Sink.calls, ElementsAre("add 设计软件 < inside", "add 结构 < 设计软件", "add 结构 < -",
                                          "add 梁计算 < 结构", "add 梁计算 < 结构"));
    EXPECT_EQ(m_Manager.EnumRecentKindItem(0)->GetParentItem(), nullptr);
}

TEST_F(ServerListManagerTest, ExpandAllAndTextCutting) {
    CServiceListLoader::AddServiceList(m_Manager, List());
    m_Sink.calls.clear();
    CServiceListLoader::ExpandAll(m_Manager);
    // The order is types first, then kinds. Neither the root nor a service gets an expand call.
    EXPECT_THAT(m_Sink.calls, ElementsAre("expand 设计软件", "expand 最近使用", "expand 结构", "expand 网页"));

    // Six bytes hold five bytes of text and the terminator.
    char field[6];
    CServiceListLoader::CopyText(field, "abcdefgh");
    EXPECT_STREQ(field, "abcde");
    CServiceListLoader::CopyText(field, "a栖岩大");  // 1 + 2 + 2 bytes fit, the third character does not
    EXPECT_STREQ(field, "a栖岩");
    CServiceListLoader::CopyText(field, "ab栖岩");  // 2 + 2, then a half character would remain
    EXPECT_STREQ(field, "ab栖");
}

TEST_F(ServerListManagerTest, LongRegistryValueLeavesTheFieldEmpty) {
    // The 300 characters do not fit the location field. The value is then left out rather than
    // cut, since a shortened path would name a different file; the version is read independently
    // and still arrives.
    RegWriteString(HKEY_LOCAL_MACHINE, "Software\\TreeTest\\Long", "location", std::string(300, 'x'));
    RegWriteString(HKEY_LOCAL_MACHINE, "Software\\TreeTest\\Long", "version", "1.0");
    CServiceListLoader::AddServiceList(m_Manager, {ServiceEntry(1, 1, 0, "t"), ServiceEntry(2, 10, 1, "k"),
                                                   ServiceEntry(3, 5, 10, "s", "Software\\TreeTest\\Long")});
    CListServer* server = m_Manager.SearchServerItem(5);
    EXPECT_STREQ(server->m_ListServerInfo.szLocation, "");
    EXPECT_STREQ(server->m_ListServerInfo.szInstalledVersion, "1.0");
    EXPECT_EQ(server->m_bInstalled, 0);
}

}  // namespace
