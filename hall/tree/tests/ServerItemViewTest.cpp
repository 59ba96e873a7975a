/*
 * Runs a real CServerItemView as the manager's sink and checks what a user would see and trigger.
 * Each test gets a fresh registry branch and a folder of small fake programs; Fill sends a short
 * service list through the loader, and the manager passes the nodes on to the view. The tests then
 * compare items, image indexes and drawn pixels, or send mouse events and read the calls noted by
 * RecordingTreeSink.
 */
#include "hall/tree/ServerItemView.h"
#include "hall/tree/ServerListManager.h"
#include "hall/tree/ServiceListLoader.h"
#include "hall/tree/tests/TreeTestSupport.h"
#include "kits/corekit/GbkText.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinWndObject.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

CResData& TreeTestPack();

using ::testing::ElementsAre;

namespace {

struct RecordingTreeSink : ITreeCtrlSink {
    std::vector<std::string> calls;
    CServerItemView* view = nullptr;
    // The item's state is read during the call, so each line also proves what the view had changed
    // before it called the sink. A line reads "left name open current"; "closed" stands for an
    // item not expanded, and "noitem" for a click beside the items.
    void Note(const char* what, CListItem* item, HTREEITEM hItem, CSkinTreeCtrl* tree) {
        std::string line = std::string(what) + " " + NodeName(item);
        if (hItem != nullptr) {
            line += tree->IsExpanded(hItem) ? " open" : " closed";
            line += tree->GetSelectedItem() == hItem ? " current" : "";
        } else {
            line += " noitem";
        }
        calls.push_back(line);
    }
    bool OnItemLeftClick(CListItem* i, HTREEITEM h, CSkinTreeCtrl* t) override { Note("left", i, h, t); return true; }
    bool OnItemRightClick(CListItem* i, HTREEITEM h, CSkinTreeCtrl* t) override { Note("right", i, h, t); return true; }
    bool OnItemLeftDoubleClick(CListItem* i, HTREEITEM h, CSkinTreeCtrl* t) override { Note("dbl", i, h, t); return true; }
    bool OnItemRightDoubleClick(CListItem* i, HTREEITEM h, CSkinTreeCtrl* t) override { Note("rdbl", i, h, t); return true; }
    bool OnItemSelChanged(CListItem* i, HTREEITEM h, CSkinTreeCtrl* t) override { Note("sel", i, h, t); return true; }
    bool OnItemExpanded(CListItem* i, HTREEITEM h, CSkinTreeCtrl* t) override { Note("expanded", i, h, t); return true; }
};

// 18 by 18 is the size of one image in the view's strip, so an icon is drawn without scaling.
QImage Solid(QRgb colour) {
    QImage image(18, 18, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ServerItemViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry outlives a test, so both branches are cleared; leftover played records
        // could add recent kinds to a tree the tests expect to hold one type.
        RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\ViewTest");
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient\\PlayedRecord");
        CSkinWndObject::SetResData(&TreeTestPack());
        m_Dir = QDir::homePath() + QStringLiteral("/view-apps");
        QDir(m_Dir).removeRecursively();
        QDir().mkpath(m_Dir);
        Install("Green", "green.bin", Solid(qRgb(0, 200, 0)));
        // The empty image saves nothing, so the icon written for Green stays beside the shared
        // file.
        Install("Same", "green.bin", QImage());  // a second service on the same file
        Install("NoIcon", "plain.bin", QImage());
        Install("Gone", "gone.bin", QImage(), false);

        m_View.resize(320, 480);
        // The view is set up before the manager gets it as sink, because SetServerListSink already
        // creates the root.
        m_View.InitServerItemView(&m_TreeSink);
        m_Manager.SetServerListSink(&m_View);
        m_View.show();
    }
    void TearDown() override { CSkinWndObject::SetResData(nullptr); }

    // The icon's name is the full file name plus ".png", as in green.bin.png. With present false
    // just the registry value is written: a service whose program is missing.
    void Install(const std::string& name, const std::string& file, const QImage& icon, bool present = true) {
        const QString path = m_Dir + QLatin1Char('/') + QString::fromStdString(file);
        if (present) std::ofstream(path.toStdString()) << "x";
        if (!icon.isNull()) icon.save(path + QStringLiteral(".png"));
        RegWriteString(HKEY_LOCAL_MACHINE, "Software\\ViewTest\\" + name, "location", path.toStdString());
    }

    // One type, one kind and six services, one for each image case: 200 has an icon, 201 shares
    // its file, 202 has no icon, 203 has no file, 300 has just a web address and 301 has neither
    // path nor address.
    void Fill() {
        CServiceListLoader::AddServiceList(m_Manager, {
            ServiceEntry(1, 1, 0, "设计软件"),
            ServiceEntry(2, 10, 1, "结构"),
            ServiceEntry(3, 200, 10, "绿色", "Software\\ViewTest\\Green"),
            ServiceEntry(3, 201, 10, "同文件", "Software\\ViewTest\\Same"),
            ServiceEntry(3, 202, 10, "无图标", "Software\\ViewTest\\NoIcon"),
            ServiceEntry(3, 203, 10, "未装", "Software\\ViewTest\\Gone"),
            ServiceEntry(3, 300, 10, "在线", "", "http://127.0.0.1/room"),
            ServiceEntry(3, 301, 10, "空"),
        });
    }

    void Click(QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
        QMouseEvent event(type, QPointF(at), m_View.viewport()->mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
        // sendEvent delivers at once, so the sink's calls can be read right after the click.
        QApplication::sendEvent(m_View.viewport(), &event);
    }
    void LeftClick(const QPoint& at) {
        Click(QEvent::MouseButtonPress, Qt::LeftButton, at);
        Click(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    // The node's row must be visible, so its parents have to be expanded before a click is aimed
    // at it.
    QPoint Center(CListItem* node) { return m_View.GetItemRect(node->m_hTreeItem).center(); }

    QString m_Dir;
    CServerItemView m_View;
    RecordingTreeSink m_TreeSink;
    // Declared last and so destroyed first, while the view it holds as sink still exists.
    CServerListManager m_Manager;
};

TEST_F(ServerItemViewTest, ItemsInModelOrderWithTheirImages) {
    Fill();
    // The type is a top-level item: the manager's root gets no row of its own.
    ASSERT_EQ(m_View.GetChildCount(nullptr), 1);
    HTREEITEM type = m_View.GetChildItem(nullptr, 0);
    EXPECT_EQ(m_View.GetItemText(type), QString::fromUtf16(u"设计软件"));
    EXPECT_TRUE(m_View.IsItemBold(type));
    EXPECT_EQ(CServerItemView::GetItemNode(type), m_Manager.EnumTypeItem(0));
    HTREEITEM kind = m_View.GetChildItem(type, 0);
    ASSERT_EQ(m_View.GetChildCount(kind), 6);
    EXPECT_FALSE(m_View.IsItemBold(kind));
    EXPECT_EQ(m_View.GetItemText(m_View.GetChildItem(kind, 4)), QString::fromUtf16(u"在线"));
    EXPECT_EQ(CServerItemView::GetItemNode(m_View.GetChildItem(kind, 4)), m_Manager.SearchServerItem(300));

    const int green = m_View.GetItemImage(m_Manager.SearchServerItem(200)->m_hTreeItem);
    const int same = m_View.GetItemImage(m_Manager.SearchServerItem(201)->m_hTreeItem);
    // Indexes 0 to 2 belong to the fixed strip, so a program's own icon starts at 3.
    EXPECT_GE(green, 3);
    EXPECT_GE(same, 3);
    EXPECT_NE(green, same);  // one icon per service id, even for one file
    EXPECT_EQ(m_View.GetItemImage(m_Manager.SearchServerItem(202)->m_hTreeItem), CServerItemView::IMAGE_INSTALL);
    // The registry names a file here, but the file doesn't exist, so the location alone is not
    // enough for an icon.
    EXPECT_EQ(m_View.GetItemImage(m_Manager.SearchServerItem(203)->m_hTreeItem), CServerItemView::IMAGE_INSTALL);
    EXPECT_EQ(m_View.GetItemImage(m_Manager.SearchServerItem(300)->m_hTreeItem), CServerItemView::IMAGE_WEB);
    EXPECT_EQ(m_View.GetItemImage(m_Manager.SearchServerItem(301)->m_hTreeItem), CServerItemView::IMAGE_INSTALL);
    EXPECT_EQ(m_View.GetItemImage(kind), CServerItemView::IMAGE_PROGRAM);

    // Not installed: image 1 even with the executable set.
    CListServer* app = m_Manager.SearchServerItem(200);
    app->m_bInstalled = 0;
    EXPECT_EQ(m_View.GetItemImageIndex(app), CServerItemView::IMAGE_INSTALL);
    EXPECT_EQ(m_View.GetItemImageIndex(nullptr), CServerItemView::IMAGE_INSTALL);
    // Nothing was cached for the file without an icon: once it has one, it is used.
    Solid(qRgb(0, 0, 200)).save(m_Dir + QStringLiteral("/plain.png"));
    // The icon is named plain.png this time, without ".bin", and has to be found as well.
    EXPECT_GE(m_View.GetIconIndex((m_Dir + QStringLiteral("/plain.bin")).toUtf8().constData(), 202), 3);
}

TEST_F(ServerItemViewTest, ImagesAreDrawn) {
    Fill();
    CServiceListLoader::ExpandAll(m_Manager);
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage shot = m_View.viewport()->grab().toImage();
    const QRect icon = m_View.GetItemImageRect(m_Manager.SearchServerItem(200)->m_hTreeItem);
    EXPECT_EQ(shot.pixel(icon.center()), qRgb(0, 200, 0));
    // A web service draws the globe, the third image of the program's strip.
    const QImage strip(QStringLiteral(":/res/bitmap/142.bmp"));
    ASSERT_EQ(strip.size(), QSize(54, 18));
    const QRect globe = m_View.GetItemImageRect(m_Manager.SearchServerItem(300)->m_hTreeItem);
    int same = 0, opaque = 0;
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            // The third image starts at x = 2 * 18 = 36.
            const QRgb source = strip.pixel(36 + x, y);
            if ((source & 0xFFFFFF) == 0xFF00FF) continue;  // transparent
            ++opaque;
            // The alpha byte is set on the source pixel, because the grabbed picture is opaque and
            // the comparison covers all four bytes.
            same += shot.pixel(globe.topLeft() + QPoint(x, y)) == (source | 0xFF000000u);
        }
    }
    // Without this, a strip that is wholly transparent would pass with 0 equal to 0.
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(same, opaque);
    // The type row draws the skin's station bitmap, not the plain program image.
    QImage station;
    unsigned long size = 0;
    unsigned char* bytes = TreeTestPack().ReadData("Frame\\GameStation.bmp", size);
    ASSERT_NE(bytes, nullptr);
    station.loadFromData(bytes, int(size));
    const QRect typeIcon = m_View.GetItemImageRect(m_Manager.EnumTypeItem(0)->m_hTreeItem);
    const QPoint inside(station.width() / 2, station.height() / 2);
    const QRgb expected = station.pixel(inside);
    // At a transparent pixel the background would show through and the comparison would prove
    // nothing.
    ASSERT_NE(expected & 0xFFFFFF, 0xFF00FFu);
    // The bitmap is centred in the 18-pixel image height: one 14 pixels high would start 2 pixels
    // down.
    EXPECT_EQ(shot.pixel(typeIcon.topLeft() + QPoint(0, (18 - station.height()) / 2) + inside), expected);
}

TEST_F(ServerItemViewTest, ClicksReachTheSinkAfterSelection) {
    Fill();
    CListType* type = m_Manager.EnumTypeItem(0);
    // Drops whatever filling the tree has noted, so that the list holds this click alone.
    m_TreeSink.calls.clear();
    LeftClick(Center(type));
    // The order is fixed: selection first, with the item still closed, then the expansion, and the
    // click itself last, when both are done.
    EXPECT_THAT(m_TreeSink.calls, ElementsAre("sel 设计软件 closed current", "expanded 设计软件 open current",
                                              "left 设计软件 open current"));
    m_TreeSink.calls.clear();
    LeftClick(Center(type));
    // The type is already current, so no "sel" comes; the click closes it again.
    EXPECT_THAT(m_TreeSink.calls, ElementsAre("expanded 设计软件 closed current", "left 设计软件 closed current"));

    // A right click on empty space: no node, no item, the selection stays.
    m_TreeSink.calls.clear();
    // With the type closed there is one row, far above y = 400 in the 480-pixel window.
    Click(QEvent::MouseButtonPress, Qt::RightButton, QPoint(100, 400));
    Click(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(100, 400));
    EXPECT_THAT(m_TreeSink.calls, ElementsAre("right - noitem"));
    EXPECT_EQ(m_View.GetSelectedItem(), type->m_hTreeItem);

    // The service's row has to be visible before its centre can be clicked.
    CServiceListLoader::ExpandAll(m_Manager);
    CListServer* web = m_Manager.SearchServerItem(300);
    m_TreeSink.calls.clear();
    // A double click as it arrives: press, release, double click, release.
    LeftClick(Center(web));
    Click(QEvent::MouseButtonDblClick, Qt::LeftButton, Center(web));
    Click(QEvent::MouseButtonRelease, Qt::LeftButton, Center(web));
    // The release after the double click adds no second "left". A service has no children and so
    // stays "closed".
    EXPECT_THAT(m_TreeSink.calls,
                ElementsAre("sel 在线 closed current", "left 在线 closed current", "dbl 在线 closed current"));
    m_TreeSink.calls.clear();
    Click(QEvent::MouseButtonDblClick, Qt::RightButton, Center(web));
    // No "sel" here, since the service was already current.
    EXPECT_THAT(m_TreeSink.calls, ElementsAre("rdbl 在线 closed current"));
}

TEST_F(ServerItemViewTest, RefreshShowsTheNewStateAndThePlainKindName) {
    Fill();
    CListServer* app = m_Manager.SearchServerItem(200);
    CListKind* kind = m_Manager.EnumKindItem(0);
    // Both texts are spoiled by hand, so that the checks below can tell whether the refresh wrote
    // them anew.
    m_View.SetItemText(kind->m_hTreeItem, QStringLiteral("changed"));
    m_View.SetItemText(app->m_hTreeItem, QStringLiteral("changed"));
    app->m_bInstalled = 0;
    m_Manager.m_pIServerListSink->RefreshItem(app);
    EXPECT_EQ(m_View.GetItemImage(app->m_hTreeItem), CServerItemView::IMAGE_INSTALL);
    EXPECT_EQ(m_View.GetItemText(app->m_hTreeItem), QString::fromUtf16(u"绿色"));
    // Refreshing the service alone also restores the text of the kind above it.
    EXPECT_EQ(m_View.GetItemText(kind->m_hTreeItem), QString::fromUtf16(u"结构"));
    app->m_bInstalled = 1;
    m_Manager.m_pIServerListSink->RefreshItem(app);
    EXPECT_GE(m_View.GetItemImage(app->m_hTreeItem), 3);  // the cached icon again
}

TEST_F(ServerItemViewTest, ExpandNeedsAnItem) {
    // This kind was not added through the manager, so the view holds no item for it and there is
    // nothing to expand.
    CListKind orphan(nullptr);
    EXPECT_FALSE(m_Manager.ExpandItem(&orphan));
    Fill();
    EXPECT_TRUE(m_Manager.ExpandItem(m_Manager.EnumTypeItem(0)));
    EXPECT_TRUE(m_View.IsExpanded(m_Manager.EnumTypeItem(0)->m_hTreeItem));
}

}  // namespace
