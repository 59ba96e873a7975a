/*
 * Drives the skin kit's controls one by one, from attributes and dialog units to tree, splitter,
 * link and menu, and checks them through their state and the pixels they paint. Mouse input is
 * made by SendMouse, which delivers events directly to a widget, so no real pointer takes part.
 * Painted results are read from grabbed images. Colours written as plain hex numbers are COLORREF
 * values with red in the lowest byte.
 */
#include "kits/skinkit/DialogUnits.h"
#include "kits/skinkit/MenuEx.h"
#include "kits/skinkit/SkinAttribute.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinDialog.h"
#include "kits/skinkit/SkinHyperLink.h"
#include "kits/skinkit/SkinRecordFile.h"
#include "kits/skinkit/SkinRichEdit.h"
#include "kits/skinkit/SkinScrollBar.h"
#include "kits/skinkit/SkinSplitter.h"
#include "kits/skinkit/SkinTreeCtrl.h"
#include "kits/skinkit/SkinWndObject.h"
#include "kits/skinkit/tests/SkinTestEnv.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// The global position is worked out from where the widget stands at the moment of the call, so
// once a drag has moved the widget, the same local point means another place on the screen. A
// release passes no buttons, as the state after it.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    const QPointF global = widget->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(SkinAttribute, LoadsFromTheRecordFile) {
    EXPECT_FALSE(CSkinAttribute::LoadSkinAttribute(nullptr));
    CSkinRecordFile record;
    EXPECT_EQ(record.QueryInterface(IID_ISkinRecord, 0x01020000), nullptr);  // version rule
    ASSERT_NE(record.QueryInterface(IID_IUnknownEx, VER_IUnknownEx), nullptr);
    EXPECT_TRUE(CSkinAttribute::LoadSkinAttribute(&record));
    EXPECT_EQ(CSkinAttribute::m_DefaultFont.family(), QString::fromUtf16(u"宋体"));
    EXPECT_EQ(CSkinAttribute::m_DefaultFont.pixelSize(), 12);
    EXPECT_EQ(CSkinWndObject::m_SkinAttribute.brBackGround.color(), ColorFromRef(RGB(225, 236, 244)));
    // The hall sets its two frame colours.
    tagSkinWndAttribute wnd;
    // Red is the low byte: 0xF4ECE1 is red 0xE1 = 225, green 0xEC = 236, blue 0xF4 = 244. In the
    // same way 0xE7D1C2 is 194, 209, 231.
    wnd.SetFrameColor(0xF4ECE1, 0xE7D1C2);
    EXPECT_EQ(ColorFromRef(wnd.crBackFrame), QColor(225, 236, 244));
    EXPECT_EQ(ColorToRef(QColor(194, 209, 231)), 0xE7D1C2u);
}

TEST(DialogUnits, ConvertWithTheFontsAverageCharacter) {
    CDialogUnits song(QString::fromUtf16(u"宋体"), 9, 96);
    EXPECT_EQ(song.GetFont().pixelSize(), 12);  // 9 points at 96 dpi
    // The average character depends on the font the machine really supplies, so the base units are
    // checked within a range instead of exactly.
    EXPECT_GE(song.BaseUnitX(), 5);
    EXPECT_LE(song.BaseUnitX(), 8);
    EXPECT_GE(song.BaseUnitY(), 11);
    EXPECT_LE(song.BaseUnitY(), 16);
    // Edges are mapped, so a width is the difference of two mapped edges.
    const QRect r = song.MapDialogRect(167, 10, 44, 14);
    // A dialog unit is a quarter of the base unit, with 2 added to round to the nearest pixel.
    // With a base of 6 the left edge is (1002 + 2) / 4 = 251, the right edge (1266 + 2) / 4 = 317,
    // and the width 66.
    EXPECT_EQ(r.left(), (167 * song.BaseUnitX() + 2) / 4);
    EXPECT_EQ(r.left() + r.width(), ((167 + 44) * song.BaseUnitX() + 2) / 4);
    EXPECT_EQ(r.top() + r.height(), (24 * song.BaseUnitY() + 4) / 8);
    CDialogUnits shell(QStringLiteral("MS Shell Dlg"), 8, 96);
    // 8 points at 96 dpi are 8 * 96 / 72 = 10.67, rounded to 11; at 192 dpi they are 21.33,
    // rounded to 21.
    EXPECT_EQ(shell.GetFont().pixelSize(), 11);
    CDialogUnits large(QStringLiteral("MS Shell Dlg"), 8, 192);
    EXPECT_EQ(large.GetFont().pixelSize(), 21);
    // Double the resolution should give about double the width; whole-pixel font metrics make it
    // inexact, so more than one and a half times is enough.
    EXPECT_GT(large.ToPixelsX(100), shell.ToPixelsX(100) * 3 / 2);
}

TEST(SkinDialog, IsBorderlessAndDraggedByItsCaption) {
    CSkinDialog dialog(318);
    dialog.setWindowTitle(QStringLiteral("Clear"));
    dialog.resize(300, 140);
    dialog.move(100, 100);
    dialog.show();
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(dialog.GetCloseButton(), nullptr);
    EXPECT_EQ(dialog.GetCloseButton()->size(), QSize(28, 24));  // the pack's close face
    // QRect's right() is the last column inside the rectangle: 298 for a dialog 300 wide, whose
    // own last column is 299, so one column stays free beside the button.
    EXPECT_EQ(dialog.GetCloseButton()->geometry().right(), dialog.width() - 2);

    const QPoint start = dialog.pos();
    SendMouse(&dialog, QEvent::MouseButtonPress, QPoint(40, 10), Qt::LeftButton);
    // The pointer moves by (30, 20) while the dialog still stands at its start, so the dialog must
    // follow by as much. The release must add nothing, although its local point now lies elsewhere
    // on the screen.
    SendMouse(&dialog, QEvent::MouseMove, QPoint(70, 30), Qt::LeftButton);
    SendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(70, 30), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));

    // Below the caption a press does not move it.
    const QPoint after = dialog.pos();
    SendMouse(&dialog, QEvent::MouseButtonPress, QPoint(40, 80), Qt::LeftButton);
    SendMouse(&dialog, QEvent::MouseMove, QPoint(90, 120), Qt::LeftButton);
    SendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(90, 120), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), after);

    // The caption band is drawn in the caption colours, the client area in the window colour.
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(150, 110)), ColorFromRef(CSkinWndObject::m_SkinAttribute.crBackGround));
    EXPECT_NE(QColor(shot.pixel(150, 2)), ColorFromRef(CSkinWndObject::m_SkinAttribute.crBackGround));

    dialog.GetCloseButton()->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST(SkinTreeCtrl, DrawsItemImagesGlyphsAndRows) {
    CSkinTreeCtrl tree;
    tree.resize(240, 200);
    tree.SetItemHeight(26);
    tree.SetRowLineColor(RGB(242, 242, 242));
    const QImage strip(":/res/bitmap/142.bmp");
    ASSERT_FALSE(strip.isNull());
    // The strip holds its images side by side, 18 pixels each, so image 2 starts at x = 36.
    tree.SetImageList({strip.copy(0, 0, 18, 18), strip.copy(18, 0, 18, 18), strip.copy(36, 0, 18, 18)}, SKIN_KEY_COLOR);
    tree.SetExpandBitmap(QImage(":/res/bitmap/293.bmp"), QImage(":/res/bitmap/294.bmp"), SKIN_KEY_COLOR);
    tree.SetItemColor(0xEDF3F8, 0xFCF6EF);

    HTREEITEM type = tree.InsertItem(QString());
    // The item is first inserted empty; InsertItemEx then gives the existing item its text and its
    // own bitmap, while InsertItemEx2 refers to an image of the list.
    tree.InsertItemEx(type, "工具软件", skintest::PackImage("Frame\\GameStation.bmp"), SKIN_KEY_COLOR);
    HTREEITEM kind = tree.InsertItem(QString(), type);
    tree.InsertItemEx2(kind, "结构设计", 0, SKIN_KEY_COLOR);
    HTREEITEM web = tree.InsertItem(QString(), kind);
    tree.InsertItemEx2(web, QStringLiteral("Web"), 2, SKIN_KEY_COLOR);
    EXPECT_FALSE(tree.InsertItemEx2(nullptr, "x", 0, SKIN_KEY_COLOR));
    // Rows below a collapsed item have no rectangle, so everything is opened before places are
    // asked for.
    tree.expandAll();
    tree.show();
    EXPECT_EQ(tree.GetItemText(type), QString::fromUtf16(u"工具软件"));
    EXPECT_EQ(tree.GetParentItem(web), kind);
    EXPECT_EQ(tree.GetChildItem(nullptr, 0), type);
    EXPECT_EQ(tree.GetChildItem(type, 1), nullptr);

    const QImage shot = tree.viewport()->grab().toImage();
    // No key colour anywhere: every image was drawn with it left out.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ASSERT_NE(shot.pixel(x, y), qRgb(255, 0, 255)) << x << "," << y;
    // The globe (image 2) stands where the web item's image goes; the collapse glyph's grey edge
    // stands left of an expanded item.
    const QRect webImage = tree.GetItemImageRect(web);
    EXPECT_EQ(shot.copy(webImage).pixel(8, 8), CSkinImage::KeyedCopy(strip.copy(36, 0, 18, 18), SKIN_KEY_COLOR).pixel(8, 8));
    const QRect glyph = tree.GetItemGlyphRect(type);
    EXPECT_EQ(QColor(shot.pixel(glyph.topLeft())), QColor(QImage(":/res/bitmap/294.bmp").pixel(0, 0)));
    // Row lines in their colour under every row.
    const QRect row = tree.GetItemRect(kind);
    // bottom() is the last pixel row inside the item's rectangle, so the line takes part of the
    // row's own height.
    EXPECT_EQ(QColor(shot.pixel(200, row.bottom())), QColor(242, 242, 242));

    tree.SelectItem(kind);
    EXPECT_EQ(tree.GetSelectedItem(), kind);
    const QImage selected = tree.viewport()->grab().toImage();
    EXPECT_EQ(QColor(selected.pixel(200, row.center().y())), ColorFromRef(0xFCF6EF));

    // Top-level rows take their background bitmap when switched on.
    const QImage back = skintest::PackImage("Frame\\TreeItemExpand.bmp");
    tree.SetItemBackgroudBitmap(skintest::PackImage("Frame\\TreeItemBG.bmp"), back);
    tree.EnableItemImgBk(TRUE);
    const QImage withBack = tree.viewport()->grab().toImage();
    const QRect typeRow = tree.GetItemRect(type);
    // The type item is expanded, so its row shows the second bitmap given, not the first.
    EXPECT_EQ(withBack.pixel(1, typeRow.center().y()), back.pixel(0, back.height() / 2));
}

// The items are nodes of the tree's own model: Qt's model checks hold while it grows and empties,
// and the item calls reach the nodes.
TEST(SkinTreeCtrl, ItemsAreNodesOfAModelQtAccepts) {
    CSkinTreeCtrl tree;
    tree.resize(240, 200);
    // The tester listens to the model's signals, so it is attached before the first insert and
    // rechecks the model as it changes; in Fatal mode a broken rule aborts the run.
    QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    HTREEITEM type = tree.InsertItem(QStringLiteral("type"));
    HTREEITEM kind = tree.InsertItem(QStringLiteral("kind"), type);
    HTREEITEM second = tree.InsertItem(QStringLiteral("second"), type);
    HTREEITEM service = tree.InsertItem(QStringLiteral("service"), kind);
    EXPECT_EQ(tree.GetChildCount(nullptr), 1);
    EXPECT_EQ(tree.GetChildCount(type), 2);
    EXPECT_EQ(tree.GetChildItem(type, 1), second);
    EXPECT_EQ(tree.GetParentItem(service), kind);
    EXPECT_EQ(tree.GetParentItem(type), nullptr);
    EXPECT_EQ(tree.ItemFromIndex(tree.IndexFromItem(service)), service);
    EXPECT_EQ(tree.model()->data(tree.IndexFromItem(second)).toString(), QStringLiteral("second"));
    int data = 0;
    EXPECT_TRUE(tree.SetItemData(service, &data));
    EXPECT_EQ(CSkinTreeCtrl::GetItemData(service), &data);
    EXPECT_FALSE(tree.SetItemData(nullptr, &data));
    EXPECT_EQ(CSkinTreeCtrl::GetItemData(nullptr), nullptr);

    // An image index stays behind an own bitmap and shows again once the bitmap is taken off.
    tree.SetImageList({QImage(18, 18, QImage::Format_RGB32)}, SKIN_KEY_COLOR);
    // The item gets list image 0 first and its own red bitmap after; the red one is drawn, but the
    // index must still read 0.
    tree.InsertItemEx2(kind, QStringLiteral("kind"), 0, SKIN_KEY_COLOR);
    QImage red(18, 18, QImage::Format_RGB32);
    red.fill(Qt::red);
    EXPECT_TRUE(tree.SetItemBitmap(kind, red, SKIN_KEY_COLOR));
    EXPECT_EQ(tree.GetItemImage(kind), 0);
    tree.show();
    // The service's row appears only once both items above it are open, and the hit test below
    // needs that row.
    EXPECT_TRUE(tree.Expand(type, true));
    EXPECT_TRUE(tree.Expand(kind, true));
    EXPECT_TRUE(tree.IsExpanded(kind));
    EXPECT_FALSE(tree.Expand(nullptr, true));
    EXPECT_EQ(tree.HitTest(tree.GetItemRect(service).center()), service);
    // Four rows of the default 26 pixels end at y = 104, so a point at 190 hits no item.
    EXPECT_EQ(tree.HitTest(QPoint(10, 190)), nullptr);
    EXPECT_EQ(QColor(tree.viewport()->grab().toImage().pixel(tree.GetItemImageRect(kind).center())), QColor(Qt::red));

    // Emptied: no items, no hover, and the next items start afresh.
    SendMouse(tree.viewport(), QEvent::MouseMove, tree.GetItemRect(service).center(), Qt::NoButton);
    EXPECT_EQ(tree.GetHoverItem(), service);
    // Emptying frees the nodes, so type, kind, second and service must not be used from here on,
    // and a hover pointer left behind would point at a freed one.
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetHoverItem(), nullptr);
    EXPECT_EQ(tree.GetChildCount(nullptr), 0);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    HTREEITEM again = tree.InsertItem(QStringLiteral("again"));
    EXPECT_EQ(tree.GetChildItem(nullptr, 0), again);
    EXPECT_TRUE(tree.SelectItem(again));
    EXPECT_EQ(tree.GetSelectedItem(), again);
}

TEST(SkinScrollBar, SkinsAScrollingControl) {
    CSkinTreeCtrl tree;
    tree.resize(200, 120);
    // Sixty rows of 26 pixels make 1560, far more than the 120-pixel view, so the vertical bar is
    // sure to be needed.
    for (int i = 0; i < 60; ++i) tree.InsertItem(QString::number(i));
    CSkinScrollBar scroll;
    EXPECT_FALSE(scroll.InitScrollBar(nullptr));
    QWidget plain;
    EXPECT_FALSE(scroll.InitScrollBar(&plain));
    ASSERT_TRUE(scroll.InitScrollBar(&tree));
    tree.show();
    // Pending layout events have to run before the bar is visible and has its final width.
    QApplication::processEvents();
    QScrollBar* bar = tree.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), CSkinScrollBar::kThickness);
    const QImage shot = bar->grab().toImage();
    // The track near the bottom is the window colour (the thumb is at the top).
    EXPECT_EQ(QColor(shot.pixel(1, shot.height() - 3)), ColorFromRef(CSkinWndObject::m_SkinAttribute.crBackGround));
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 10)), QColor(168, 186, 208));
}

class CountingSink final : public ISplitterSink {
public:
    bool OnSplitterEvent() override { ++events; return true; }
    bool OnSplitterMoved() override { ++moves; return true; }
    int events = 0;
    int moves = 0;
};

TEST(SkinSplitter, MovesWithinItsRangeAndTellsItsSink) {
    QWidget parent;
    parent.resize(800, 300);
    CountingSink sink;
    auto* splitter = new CSkinSplitter(SplitterType_Vor, nullptr, &parent);
    splitter->setGeometry(300, 2, 10, 296);
    splitter->SetSplitterSink(&sink);
    splitter->SetSplitterRange(275, 660);
    EXPECT_EQ(splitter->GetSplitterType(), SplitterType_Vor);

    SendMouse(splitter, QEvent::MouseButtonPress, QPoint(5, 50), Qt::LeftButton);
    // The press holds the splitter 5 pixels from its left edge, so 300 + 105 - 5 gives 400.
    SendMouse(splitter, QEvent::MouseMove, QPoint(105, 50), Qt::LeftButton);  // to 400
    EXPECT_EQ(splitter->x(), 400);
    // Local points count from the splitter's new place: 400 + 500 - 5 = 895, beyond the limit of
    // 660.
    SendMouse(splitter, QEvent::MouseMove, QPoint(500, 50), Qt::LeftButton);  // far right: held at 660
    EXPECT_EQ(splitter->x(), 660);
    // From 660 this is 660 - 700 - 5 = -45, below the limit of 275.
    SendMouse(splitter, QEvent::MouseMove, QPoint(-700, 50), Qt::LeftButton);  // far left: held at 275
    EXPECT_EQ(splitter->x(), 275);
    SendMouse(splitter, QEvent::MouseButtonRelease, QPoint(0, 50), Qt::NoButton);
    EXPECT_EQ(splitter->y(), 2);
    // The whole drag gives one event, and each of the three mouse moves one move, the two held at
    // a limit included.
    EXPECT_EQ(sink.events, 1);
    EXPECT_EQ(sink.moves, 3);

    splitter->EnableSplitter(false);
    SendMouse(splitter, QEvent::MouseButtonPress, QPoint(5, 50), Qt::LeftButton);
    SendMouse(splitter, QEvent::MouseMove, QPoint(105, 50), Qt::LeftButton);
    SendMouse(splitter, QEvent::MouseButtonRelease, QPoint(105, 50), Qt::NoButton);
    EXPECT_EQ(splitter->x(), 275);
    EXPECT_EQ(sink.moves, 3);
}

// Takes the place of the real opening, so no browser starts and the test can see which addresses
// would have gone out; returning true reports success to the link.
class RecordingLink final : public CSkinHyperLink {
public:
    QList<QUrl> opened;

protected:
    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
};

TEST(SkinHyperLink, OpensWebAddressesAndTurnsVisited) {
    struct Case {
        const char* text;
        const char* expected;  // empty: not opened
    };
    for (const Case& c : {Case{"http://127.0.0.1/register", "http://127.0.0.1/register"},
                          {" www.example.org ", "http://www.example.org"},
                          {"mailto:help@example.org", "mailto:help@example.org"},
                          {"file:///etc/passwd", ""},
                          {"javascript:alert(1)", ""},
                          {"", ""}})
        EXPECT_EQ(CSkinHyperLink::ResolveUrl(QString::fromLatin1(c.text)).toString(), QString::fromLatin1(c.expected))
            << c.text;

    RecordingLink link;
    link.setText(QString::fromUtf16(u"申请账号"));
    link.resize(80, 16);
    link.SetBackGroundColor(RGB(255, 255, 255));
    link.SetNormalTextColor(RGB(39, 134, 228));
    link.SetHoverTextColor(RGB(205, 0, 0));
    link.SetVisitedTextColor(RGB(153, 0, 0));
    link.SetHyperLinkUrl("http://127.0.0.1/register");
    EXPECT_EQ(link.GetCurrentTextColor(), RGB(39, 134, 228));
    // A press and a release inside the link make one click, which opens the address once and turns
    // the link to its visited colour.
    SendMouse(&link, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    SendMouse(&link, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    ASSERT_EQ(link.opened.size(), 1);
    EXPECT_EQ(link.opened[0], QUrl("http://127.0.0.1/register"));
    EXPECT_TRUE(link.IsVisited());
    EXPECT_EQ(link.GetCurrentTextColor(), RGB(153, 0, 0));
    EXPECT_EQ(link.grab().toImage().pixel(78, 2), qRgb(255, 255, 255));

    link.SetHyperLinkUrl("file:///etc/passwd");
    SendMouse(&link, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    SendMouse(&link, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    EXPECT_EQ(link.opened.size(), 1);
}

TEST(SkinRichEdit, KeyColourBackgroundShowsTheWindowBehind) {
    QWidget parent;
    parent.resize(200, 120);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 120, 10));
    parent.setPalette(pal);
    auto* edit = new CSkinRichEdit(&parent);
    edit->setGeometry(10, 10, 180, 100);
    edit->SetWindowText("更新说明");
    // 0xFF00FF is SKIN_KEY_COLOR, and as a background it makes the edit transparent instead of
    // being painted.
    edit->SetBGColor(0xFF00FF, 0xFF0000);
    EXPECT_TRUE(edit->IsTransparent());
    parent.show();
    const QImage shot = parent.grab().toImage();
    // (150, 90) in the parent is (140, 80) inside the edit, away from its one short line of text.
    EXPECT_EQ(QColor(shot.pixel(150, 90)), QColor(10, 120, 10));
    EXPECT_EQ(edit->toPlainText(), QString::fromUtf16(u"更新说明"));

    edit->SetBGColor(RGB(255, 255, 255), RGB(0, 0, 0));
    EXPECT_FALSE(edit->IsTransparent());
    const QImage opaque = parent.grab().toImage();
    EXPECT_EQ(QColor(opaque.pixel(150, 90)), QColor(255, 255, 255));
}

TEST(MenuEx, BuildsFromTheResourceAndDrawsInItsColours) {
    // Menu 290 gets one popup with a single item of empty text, which the test removes before
    // adding the real ones.
    CMenuEx::RegisterMenuResource(290, {{MF_POPUP, 0, "用户菜单", {{MF_STRING, 0, "", {}}}}});
    CMenuEx menu;
    EXPECT_FALSE(menu.LoadMenu(9999));
    ASSERT_TRUE(menu.LoadMenu(290));
    CMenuEx* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QString::fromUtf16(u"用户菜单"));
    EXPECT_EQ(popup->GetMenuItemCount(), 1);
    EXPECT_TRUE(popup->RemoveMenu(0, MF_BYPOSITION));
    EXPECT_FALSE(popup->RemoveMenu(0, MF_BYPOSITION));
    popup->AppendMenu(MF_STRING, 1328, "用户设置");
    popup->AppendMenu(MF_STRING, 1324, "切换账号");
    popup->AppendMenu(MF_SEPARATOR);
    popup->AppendMenu(MF_STRING, 1326, "退出系统");
    EXPECT_EQ(popup->GetMenuItemCount(), 4);
    EXPECT_EQ(popup->GetMenuItemID(1), 1324u);
    EXPECT_TRUE(popup->RemoveMenu(1324, MF_BYCOMMAND));
    EXPECT_EQ(popup->GetMenuItemID(1), 0u);  // the separator moved up

    popup->SetBackgroundColor(0xFEFFFE);
    popup->SetLeftColor(0xEEEDE8);
    popup->SetSelectedFillColor(0xD5953C);
    popup->SetSelectedBroderColor(0x989EA3);
    popup->SetTextSelectedColor(0xFFFFFF);
    UINT chosen = 0;
    QObject::connect(popup, &CMenuEx::menuCommand, [&chosen](UINT id) { chosen = id; });
    popup->popup(QPoint(50, 50));
    QAction* settings = popup->actions().at(0);
    // Making the action active draws it as selected without a pointer over it.
    popup->setActiveAction(settings);
    const QImage shot = popup->grab().toImage();
    const QRect item = popup->actionGeometry(settings);
    // Just right of the left band the selected fill shows: 0xD5953C is red 60, green 149, blue
    // 213.
    EXPECT_EQ(QColor(shot.pixel(CMenuEx::kLeftBand + 4, item.center().y())), ColorFromRef(0xD5953C));
    // The last item is not selected, so it shows the left band's colour at x = 5 and the menu
    // background near the right edge.
    const QRect last = popup->actionGeometry(popup->actions().last());
    EXPECT_EQ(QColor(shot.pixel(5, last.center().y())), ColorFromRef(0xEEEDE8));
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 6, last.center().y())), ColorFromRef(0xFEFFFE));
    EXPECT_GE(item.height(), CMenuEx::MeasureItem(popup->font(), QString::fromUtf16(u"用户设置"), false).height());
    settings->trigger();
    EXPECT_EQ(chosen, 1328u);
    popup->hide();
    menu.DestroyMenu();
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

}  // namespace
