// The plaza view's own tasks: the desktop tools of the tree's tool type, the office programs
// found through the class registrations, an installation finishing, the played-record slots,
// and emptying the tree at a logout.

#include "hall/tests/HallTestSupport.h"

#include "hall/frame/QiyanFrame.h"
#include "hall/plaza/DesktopTool.h"
#include "hall/plaza/PlazaViewItem.h"
#include "hall/program/Globals.h"
#include "hall/tree/ListKind.h"
#include "hall/tree/ListServer.h"
#include "hall/tree/ListType.h"
#include "hall/tree/ServerItemView.h"
#include "hall/tree/ServerListManager.h"
#include "platform/Registry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// PATH holds only the test's own folder of programs while it lives.
class PathScope {
public:
    // The old value is copied into a string before the change because setenv may invalidate the
    // pointer that getenv returned. An unset PATH is remembered as empty text, so it comes back
    // set but empty.
    explicit PathScope(const std::string& folder) : m_Old(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", folder.c_str(), 1);
    }
    // Runs on every way out of the test body, including a failed ASSERT, so a narrowed PATH does
    // not leak into the next test.
    ~PathScope() { ::setenv("PATH", m_Old.c_str(), 1); }

private:
    std::string m_Old;
};

// The service tree and the registry are global and outlive each test, so the fixture empties them
// on both sides. Every test works on a fresh view and two fresh folders, one for programs and one
// for the marks they leave.
class PlazaViewTasksTest : public testing::Test {
protected:
    void SetUp() override {
        ClearHallProfile();
        // Registrations written by an earlier test would otherwise let the office lookups succeed
        // where a test expects them to fail.
        RegDeleteTree(HKEY_CLASSES_ROOT, "Word.Application");
        RegDeleteTree(HKEY_CLASSES_ROOT, "Excel.Application");
        RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID");
        m_Bin = MakeTempFolder("plaza_tasks_bin");
        m_Marks = MakeTempFolder("plaza_tasks_marks");
        m_View.OnInitDialog();
        // Drops the command events still queued for the view after its start, so that a later
        // ProcessEvents does not run them in the middle of a test.
        QCoreApplication::removePostedEvents(&m_View, kCommandEventType);
        m_View.EmptyServiceTree();
    }
    void TearDown() override {
        // The list manager is global, so its nodes have to go while the view that shows them still
        // exists.
        m_View.EmptyServiceTree();
        ClearHallProfile();
    }

    // A program that notes its own start in the marks folder.
    std::string Program(const std::string& name) {
        const std::string path = m_Bin + "/" + name;
        // The script writes its arguments to a mark file of its own name, so the mark proves the
        // start and also shows the command line. It names /bin/sh in full and uses only the
        // shell's echo and a redirection, so it still runs when PATH holds nothing but the test
        // folder.
        WriteFileBytes(path, "#!/bin/sh\necho \"$@\" > '" + m_Marks + "/" + name + "'\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // The program runs as a separate process, so its mark appears some time after the call. The
    // wait ends at the first sight of the file or after 5000 ms.
    bool Started(const std::string& name) { return WaitFor([&] { return fs::exists(m_Marks + "/" + name); }, 5000); }

    // The type "工具软件" (or another name) with the given kinds.
    std::vector<CListKind*> Tools(const char* typeName, std::initializer_list<const char*> kinds) {
        // Puts one type and its kinds into the global manager and returns the kind nodes. The
        // result lists whatever kinds the manager holds, so its indexes match the given names only
        // if the tree was empty before the call.
        CServerListManager& manager = g_GlobalUnits.m_ServerListManager;
        tagListTypeInfo type{};
        type.wTypeID = 2;
        std::snprintf(type.szTypeName, sizeof(type.szTypeName), "%s", typeName);
        // The type record goes in first, because the kinds that follow refer to it through wTypeID
        // 2.
        manager.AddTypeRecords(&type, 1);
        WORD id = 20;
        for (const char* name : kinds) {
            tagListKindInfo kind{};
            kind.wTypeID = 2;
            // Kind IDs count up from 20, so two names give 20 and 21. A second call starts at 20
            // again and needs the first list to be emptied.
            kind.wKindID = id++;
            std::snprintf(kind.szKindName, sizeof(kind.szKindName), "%s", name);
            manager.AddKindRecords(&kind, 1);
        }
        std::vector<CListKind*> found;
        // The enumeration has no count: a null node marks the end.
        for (int i = 0; CListKind* kind = manager.EnumKindItem(i); ++i) found.push_back(kind);
        return found;
    }
    // Writes the two links that the lookup follows: program ID to class ID, then class ID to
    // command line. keyName selects which server key holds the command. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    void RegisterLocalServer(const char* progId, const char* clsid, const char* keyName, const std::string& command) {
        ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, std::string(progId) + "\\CLSID", "", clsid));
        ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, std::string("CLSID\\") + clsid + "\\" + keyName, "", command));
    }

    CPlazaViewItem m_View;
    MessageRecorder m_Messages;
    std::string m_Bin, m_Marks;
};

TEST_F(PlazaViewTasksTest, ToolKindsStartTheFirstInstalledEditorAndCalculator) {
    // Without this the editors installed on the machine could be found instead of the scripts.
    PathScope path(m_Bin);
    Program("xedit");
    Program("gedit");  // earlier in the list than xedit
    Program("galculator");
    EXPECT_EQ(CDesktopTool::FindTextEditor(), m_Bin + "/gedit");
    const std::vector<CListKind*> kinds = Tools("工具软件", {"记事本", "计算器", "画图"});
    ASSERT_EQ(kinds.size(), 3u);
    m_View.OnItemLeftDoubleClick(kinds[0], nullptr, nullptr);
    m_View.OnItemLeftDoubleClick(kinds[1], nullptr, nullptr);
    // The third kind has the right type but an unknown name. It must neither start a program nor
    // show a message, which the empty message list at the end confirms.
    m_View.OnItemLeftDoubleClick(kinds[2], nullptr, nullptr);  // no such tool: nothing
    EXPECT_TRUE(Started("gedit"));
    EXPECT_TRUE(Started("galculator"));
    // Both expected marks are already there at this point, so a wrongly started xedit is looked
    // for after the real starts.
    EXPECT_FALSE(fs::exists(m_Marks + "/xedit"));
    EXPECT_TRUE(m_Messages.shown.empty());
}

TEST_F(PlazaViewTasksTest, MissingToolsSayWhatFailedAndOtherTypesStartNothing) {
    // No program has been written yet, so the search over PATH finds neither tool.
    PathScope path(m_Bin);
    std::vector<CListKind*> kinds = Tools("工具软件", {"记事本", "计算器"});
    m_View.OpenToolItem(kinds[0]);
    m_View.OpenToolItem(kinds[1]);
    ASSERT_EQ(m_Messages.shown.size(), 2u);
    EXPECT_EQ(m_Messages.shown[0].text, "启动系统记事本失败！请检查系统文件是否齐全!");
    EXPECT_EQ(m_Messages.shown[1].text, "启动系统计算器失败！请检查系统文件是否齐全!");
    EXPECT_EQ(m_Messages.shown[0].caption, "提示信息");
    EXPECT_EQ(m_Messages.shown[0].style, 64);

    // A type name that differs by one trailing blank is not the tool type.
    m_View.EmptyServiceTree();
    // An editor can now be found, so if nothing starts, the type name is the reason and not a
    // missing program.
    Program("gedit");
    kinds = Tools("工具软件 ", {"记事本"});
    m_View.OpenToolItem(kinds[0]);
    // An absence cannot be waited for, so the test gives a wrong start 200 ms to leave its mark.
    // The message count must also stay at 2.
    ProcessEvents(200);
    EXPECT_FALSE(fs::exists(m_Marks + "/gedit"));
    EXPECT_EQ(m_Messages.shown.size(), 2u);
}

TEST_F(PlazaViewTasksTest, OfficeProgramsComeFromTheirLocalServerWithoutTheSwitch) {
    const std::string word = Program("word");
    // The registered command carries a switch after the path, as office registrations do. Both the
    // path lookup and the start must drop it.
    RegisterLocalServer("Word.Application", "{000209FF-0000-0000-C000-000000000046}", "LocalServer32", word + " /Automation");
    // Only the older key name: it is the one read when LocalServer32 is missing.
    const std::string excel = Program("excel");
    RegisterLocalServer("Excel.Application", "{00024500-0000-0000-C000-000000000046}", "LocalServer", excel);
    std::string found;
    // Number 1 selects Word here, and the path comes back without the switch.
    ASSERT_TRUE(CPlazaViewItem::GetOfficeAppPath(1, found));
    EXPECT_EQ(found, word);
    const std::vector<CListKind*> kinds = Tools("工具软件", {"Word", "Excel"});
    m_View.OpenToolItem(kinds[0]);
    m_View.OpenToolItem(kinds[1]);
    EXPECT_TRUE(Started("word"));
    EXPECT_TRUE(Started("excel"));
    // echo without arguments writes a single newline. Had the switch been passed on, the mark
    // would read "/Automation" and a newline.
    EXPECT_EQ(ReadFileBytes(m_Marks + "/word"), "\n");  // started without the switch
    EXPECT_TRUE(m_Messages.shown.empty());

    const struct {
        const char* command;
        const char* program;
    } cases[] = {
        {"/opt/office/word /Automation", "/opt/office/word"},
        {"/usr/bin/lowriter --invisible", "/usr/bin/lowriter"},
        {"/opt/My Office/word", "/opt/My Office/word"},
        {"C:\\Office\\WINWORD.EXE /Automation", "C:\\Office\\WINWORD.EXE"},
    };
    // Each round overwrites the same registration. The cases show that the cut is made at the
    // switch and not at the first blank: "/opt/My Office/word" keeps its inner blank, while "
    // /Automation" and " --invisible" go.
    for (const auto& c : cases) {
        RegisterLocalServer("Word.Application", "{000209FF-0000-0000-C000-000000000046}", "LocalServer32", c.command);
        char buffer[255];
        ASSERT_TRUE(CPlazaViewItem::GetOfficeProgramPath("Word.Application", buffer, sizeof(buffer))) << c.command;
        EXPECT_STREQ(buffer, c.program);
    }
    // One byte less than the 255 accepted above. The path registered last has only 21 characters
    // and would fit, so the refusal depends on the buffer's size and not on the path's length.
    char small[254];
    EXPECT_FALSE(CPlazaViewItem::GetOfficeProgramPath("Word.Application", small, sizeof(small)));
}

TEST_F(PlazaViewTasksTest, AnOfficeProgramNotRegisteredShowsBothMessagesInOrder) {
    const std::vector<CListKind*> kinds = Tools("工具软件", {"Excel", "Word"});
    m_View.OpenToolItem(kinds[0]);
    // Registered class, but no local server.
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Word.Application\\CLSID", "", "{000209FF-0000-0000-C000-000000000046}"));
    m_View.OpenToolItem(kinds[1]);
    // Each failed kind gives two messages, first the cause from the registry lookup and then the
    // failed start. The two kinds fail at different links of the chain, so their causes differ.
    ASSERT_EQ(m_Messages.shown.size(), 4u);
    EXPECT_TRUE(m_Messages.shown[0].plain);
    EXPECT_EQ(m_Messages.shown[0].text, "Could not get CLSID from ProgID, Make sure ProgID is correct");
    EXPECT_EQ(m_Messages.shown[1].text, "启动Excel失败！请检查Excel是否安装或重新修复后再试!");
    EXPECT_EQ(m_Messages.shown[2].text, "No LocalServer Key found!!");
    EXPECT_EQ(m_Messages.shown[3].text, "启动Word失败！请检查Word是否安装或重新修复后再试!");
}

TEST_F(PlazaViewTasksTest, AnInstallationEventMarksTheServiceOnceItsProgramIsThere) {
    CServerListManager& manager = g_GlobalUnits.m_ServerListManager;
    tagListTypeInfo type{};
    type.wTypeID = 1;
    manager.AddTypeRecords(&type, 1);
    tagListKindInfo kind{};
    kind.wTypeID = 1;
    kind.wKindID = 10;
    manager.AddKindRecords(&kind, 1);
    tagListServerInfo server{};
    server.wKindID = 10;
    server.wServerID = 100;
    // The service names the registry key under which its installation is recorded; the location
    // and version are written there below.
    std::snprintf(server.szLocalPath, sizeof(server.szLocalPath), "SOFTWARE\\Morlan\\TaskTest");
    manager.AddServerRecords(&server, 1);
    CListServer* node = manager.SearchServerItem(100);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->m_bInstalled, 0);

    const std::string exe = m_Bin + "/beam";
    // The location is recorded before the file exists, which separates "registered" from
    // "installed".
    ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morlan\\TaskTest", "location", exe));
    ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morlan\\TaskTest", "version", "2.0"));
    // Posted as the download window does; the program is not there yet.
    PostHallMessage(&m_View, WM_PLATFORM_EVENT, PLATFORM_EVENT_APP_INSTALLED, (100 << 16) | 10);
    // The posted event is handled only when the queue runs. Its parameter packs two IDs, the
    // service in the high word and the kind in the low word: (100 << 16) | 10 is 6553610.
    ProcessEvents(50);
    EXPECT_STREQ(node->m_ListServerInfo.szLocation, exe.c_str());
    EXPECT_STREQ(node->m_ListServerInfo.szInstalledVersion, "2.0");
    EXPECT_EQ(node->m_bInstalled, 0);

    Program("beam");
    // The program exists now, yet the flag must stay 0: it is the installation event that makes
    // the view look again, not the file's appearance.
    PostHallMessage(&m_View, WM_PLATFORM_EVENT, 21, (100 << 16) | 10);  // another event: nothing
    ProcessEvents(50);
    EXPECT_EQ(node->m_bInstalled, 0);
    PostHallMessage(&m_View, WM_PLATFORM_EVENT, PLATFORM_EVENT_APP_INSTALLED, (100 << 16) | 10);
    ProcessEvents(50);
    EXPECT_EQ(node->m_bInstalled, 1);
    // A service that is not in the tree changes nothing.
    m_View.OnPlatformEvent(PLATFORM_EVENT_APP_INSTALLED, (555 << 16) | 10);
}

TEST_F(PlazaViewTasksTest, PlayedRecordSlotsAreCreatedOnceOnly) {
    // The view's start has run since the fixture cleared the profile, so it is cleared again to
    // begin without any slots.
    ClearHallProfile();
    CPlazaViewItem::InitPlayedRecord();
    for (int slot = 0; slot < 6; ++slot) {
        for (const char* name : {"bAddGame", "GameKindID", "HeightTime", "LowTime"}) {
            // Starts at 7 so that a 0 afterwards must have come from the registry.
            DWORD value = 7;
            EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, CServerListManager::PlayedRecordKey(slot), name, &value)) << slot << name;
            EXPECT_EQ(value, 0u);
        }
    }
    // An existing key, even with slots missing, is left as it is.
    RegDeleteTree(HKEY_CURRENT_USER, CServerListManager::PlayedRecordKey(3).c_str());
    CPlazaViewItem::InitPlayedRecord();
    HKEY key = nullptr;
    // Slot 3 stays missing after the second call.
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, CServerListManager::PlayedRecordKey(3).c_str(), &key), ERROR_SUCCESS);
}

TEST_F(PlazaViewTasksTest, EmptyingTheTreeLeavesNoServiceAndTakesTheNextList) {
    Tools("工具软件", {"记事本", "计算器"});
    CServerItemView* tree = m_View.GetServerItemView();
    ASSERT_EQ(tree->GetChildCount(nullptr), 1);
    m_View.EmptyServiceTree();
    EXPECT_EQ(tree->GetChildCount(nullptr), 0);
    EXPECT_EQ(g_GlobalUnits.m_ServerListManager.EnumTypeItem(0), nullptr);
    EXPECT_EQ(g_GlobalUnits.m_ServerListManager.EnumKindItem(0), nullptr);
    // Reuses type ID 2 and kind ID 20 from the first list. One type with one kind in the tree
    // shows that no old node was left to clash with or be counted.
    const std::vector<CListKind*> kinds = Tools("工具软件", {"计算器"});
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(tree->GetChildCount(nullptr), 1);
    EXPECT_EQ(tree->GetChildCount(tree->GetChildItem(nullptr, 0)), 1);
}

}  // namespace
