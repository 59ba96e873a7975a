/*
 * Tests the page bar with fake pages and a fake owner that count what the bar does to them. The
 * fixture puts two pages in a bar under a visible owner; the tests then switch pages by call or by
 * simulated mouse, and check windows, geometry, painting and posted keys. Button sizes come from
 * the skin pack, so the mouse and paint tests need one loaded, while the last test turns it off.
 */
#include "hall/profile/CollocateBar.h"
#include "hall/profile/CollocateItem.h"

#include "hall/program/HallMessages.h"

#include "ProfileTestEnv.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QTest>

#include <memory>

namespace {

// Counts the bar's questions and reloads, and refuses to be left while canLeave is false.
class FakePage : public CCollocateItem {
public:
    explicit FakePage(BYTE row) : CCollocateItem(900) { m_cbImageIndex = row; }
    bool CanLeaveItem() override {
        ++asked;
        return canLeave;
    }
    bool CheckItem() override { return true; }
    bool ReloadItem() override {
        ++reloads;
        // Taken during the reload, to show that the bar places a page before it loads it.
        rectAtReload = geometry();
        return true;
    }
    bool canLeave = true;
    int asked = 0;
    int reloads = 0;
    QRect rectAtReload;
};

// The owner: records the commands and closes posted to it.
class Owner : public QWidget {
public:
    std::vector<WPARAM> commands;
    int closes = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kCommandEventType) {
            commands.push_back(static_cast<CHallMessageEvent*>(e)->m_wParam);
            return true;
        }
        if (e->type() == QEvent::Close) {
            ++closes;
            // Refusing the close keeps the owner visible, so the test can go on sending keys after
            // counting it.
            e->ignore();
            return true;
        }
        return QWidget::event(e);
    }
};

class CollocateBarTest : public testing::Test {
protected:
    void SetUp() override {
        m_Owner.resize(500, 400);
        m_Owner.show();
        m_Bar.Create(&m_Owner, QRect(12, 143, 117, 200));
        m_Bar.AddItem(&m_Info);
        m_Bar.AddItem(&m_Right);
    }
    QPoint ButtonCentre(int i) const {
        // Buttons are stacked from the top without gaps: with a height of 48, button 1 covers 48
        // to 95 and its centre is at 72.
        return QPoint(m_Bar.width() / 2, i * m_Bar.GetButtonHeight() + m_Bar.GetButtonHeight() / 2);
    }

    // Declared first and so destroyed last. The pages become its children, and each removes itself
    // from the owner when destroyed, so Qt does not try to delete these members.
    Owner m_Owner;
    CCollocateBar m_Bar;
    FakePage m_Info{0};
    FakePage m_Right{1};
};

TEST_F(CollocateBarTest, SwitchCreatesPagesLazilyInTheArea) {
    const QRect area(142, 34, 300, 250);
    m_Bar.SetItemRect(area);
    FakePage late(1);
    m_Bar.AddItem(&late);  // added after the area was set
    // Joining the bar gives a page no window; only the first switch to it does.
    EXPECT_FALSE(late.HasWindow());
    ASSERT_TRUE(m_Bar.SwitchTo(&m_Info));
    EXPECT_TRUE(m_Info.HasWindow());
    EXPECT_FALSE(m_Right.HasWindow());
    EXPECT_EQ(m_Info.reloads, 1);
    EXPECT_EQ(m_Info.rectAtReload, area);
    EXPECT_EQ(m_Info.parentWidget(), &m_Owner);
    ASSERT_TRUE(m_Bar.SwitchTo(&late));
    EXPECT_EQ(late.geometry(), area);
    EXPECT_TRUE(late.isVisible());
    EXPECT_FALSE(m_Info.isVisible());
    // Indexes follow the order of AddItem: the fixture's pages are 0 and 1, so the late one is 2.
    EXPECT_EQ(m_Bar.GetActiveIndex(), 2);
    // Shown again: hidden, not made anew.
    ASSERT_TRUE(m_Bar.SwitchTo(&m_Info));
    EXPECT_EQ(m_Info.reloads, 1);
    // A new area moves every page with a window.
    const QRect moved(150, 40, 200, 200);
    m_Bar.SetItemRect(moved);
    EXPECT_EQ(m_Info.geometry(), moved);
    EXPECT_EQ(late.geometry(), moved);
}

TEST_F(CollocateBarTest, SwitchAsksTheShownPageFirst) {
    FakePage stranger(0);
    // No page is shown yet, so there is nobody to ask and the refusal comes from the bar itself.
    EXPECT_FALSE(m_Bar.SwitchTo(nullptr));
    EXPECT_FALSE(m_Bar.SwitchTo(&stranger));
    ASSERT_TRUE(m_Bar.SwitchTo(&m_Info));
    // The shown page again: true without asking it.
    EXPECT_TRUE(m_Bar.SwitchTo(&m_Info));
    EXPECT_EQ(m_Info.asked, 0);
    // A page not in the bar: the shown page is still asked, then false.
    EXPECT_FALSE(m_Bar.SwitchTo(&stranger));
    // Exactly one question so far: switching to the page already shown added none.
    EXPECT_EQ(m_Info.asked, 1);
    EXPECT_FALSE(stranger.HasWindow());
    // A refusing page stays.
    m_Info.canLeave = false;
    EXPECT_FALSE(m_Bar.SwitchTo(&m_Right));
    EXPECT_EQ(m_Bar.GetActiveItem(), &m_Info);
    EXPECT_FALSE(m_Right.HasWindow());
    m_Info.canLeave = true;
    EXPECT_TRUE(m_Bar.SwitchTo(&m_Right));
    EXPECT_EQ(m_Bar.GetActiveItem(), &m_Right);
}

TEST_F(CollocateBarTest, ClicksSwitchOnlyWhenPressAndReleaseMeet) {
    // A zero width would make every hit test miss, so the test stops here with a clear message.
    ASSERT_GT(m_Bar.GetButtonWidth(), 0) << "skin pack without the bar's buttons";
    ASSERT_TRUE(m_Bar.SwitchTo(&m_Info));
    // The hit test: buttons in order, nothing beside or below them.
    EXPECT_EQ(m_Bar.HitTest(ButtonCentre(0)), 0);
    EXPECT_EQ(m_Bar.HitTest(ButtonCentre(1)), 1);
    EXPECT_EQ(m_Bar.HitTest(ButtonCentre(2)), COLLOCATE_NONE);
    // One pixel left of the first button, which is centred in the bar: in a bar 117 wide a button
    // 97 wide starts at x = 10, so x = 9 misses.
    EXPECT_EQ(m_Bar.HitTest(QPoint((m_Bar.width() - m_Bar.GetButtonWidth()) / 2 - 1, 2)), COLLOCATE_NONE);

    // The shown page's button: no capture, nothing happens.
    QTest::mouseMove(&m_Bar, ButtonCentre(0));
    QTest::mousePress(&m_Bar, Qt::LeftButton, {}, ButtonCentre(0));
    EXPECT_EQ(m_Bar.GetDownIndex(), COLLOCATE_NONE);
    QTest::mouseRelease(&m_Bar, Qt::LeftButton, {}, ButtonCentre(0));
    EXPECT_EQ(m_Info.asked, 0);

    // Pressed on one button, released elsewhere: no switch, the capture ends.
    QTest::mouseMove(&m_Bar, ButtonCentre(1));
    QTest::mousePress(&m_Bar, Qt::LeftButton, {}, ButtonCentre(1));
    EXPECT_EQ(m_Bar.GetDownIndex(), 1);
    QTest::mouseRelease(&m_Bar, Qt::LeftButton, {}, ButtonCentre(2));
    EXPECT_EQ(m_Bar.GetDownIndex(), COLLOCATE_NONE);
    EXPECT_EQ(m_Bar.GetActiveItem(), &m_Info);
    // A grab left behind would send all later mouse input to the bar.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Pressed and released on the same button: the switch.
    QTest::mouseMove(&m_Bar, ButtonCentre(0));
    // Passing over button 0 first makes this a real change of button for the hover check.
    QTest::mouseMove(&m_Bar, ButtonCentre(1));
    EXPECT_EQ(m_Bar.GetHoverIndex(), 1);
    QTest::mousePress(&m_Bar, Qt::LeftButton, {}, ButtonCentre(1));
    QTest::mouseRelease(&m_Bar, Qt::LeftButton, {}, ButtonCentre(1));
    EXPECT_EQ(m_Bar.GetActiveItem(), &m_Right);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(CollocateBarTest, PaintsCellsByRowAndState) {
    ASSERT_GT(m_Bar.GetButtonWidth(), 0);
    ASSERT_TRUE(m_Bar.SwitchTo(&m_Right));
    const QImage shot = m_Bar.grab().toImage();
    // Outside the buttons: the bar's own colour.
    EXPECT_EQ(shot.pixelColor(0, shot.height() - 1), QColor(223, 236, 246));
    // The active button's cell differs from the normal one of the same page.
    Owner owner;
    // The second bar has the same size and page rows but no page shown, so its button 1 is in the
    // normal state. Only the state can then make the two pixels differ.
    CCollocateBar other;
    other.Create(&owner, m_Bar.geometry());
    FakePage a(0), b(1);
    other.AddItem(&a);
    other.AddItem(&b);
    const QImage normal = other.grab().toImage();
    const QPoint centre = ButtonCentre(1);
    EXPECT_NE(shot.pixel(centre), normal.pixel(centre));
}

TEST_F(CollocateBarTest, EscapeClosesTheOwnerAndPagesForwardTheirKeys) {
    m_Bar.setFocus();
    QTest::keyClick(&m_Bar, Qt::Key_Escape);
    // The close is posted, not sent directly, so the event loop has to run before the count
    // changes.
    EXPECT_TRUE(WaitFor([&] { return m_Owner.closes == 1; }));
    ASSERT_TRUE(m_Bar.SwitchTo(&m_Info));
    QTest::keyClick(&m_Info, Qt::Key_Return);
    QTest::keyClick(&m_Info, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return m_Owner.commands.size() == 2; }));
    // These are IDOK for Return and IDCANCEL for Escape, in the order the keys were pressed.
    EXPECT_EQ(m_Owner.commands, (std::vector<WPARAM>{1, 2}));
    EXPECT_TRUE(m_Info.isVisible());  // the page itself does not close
}

// Stands outside the fixture because the skin must be off before the bar is created.
TEST(CollocateBarNoSkinTest, WithoutSkinNothingCanBeClicked) {
    UseSkin(false);
    Owner owner;
    owner.resize(300, 300);
    owner.show();
    CCollocateBar bar;
    bar.Create(&owner, QRect(0, 0, 117, 100));
    FakePage page(0);
    bar.AddItem(&page);
    EXPECT_EQ(bar.GetButtonWidth(), 0);
    // x = 58 is the middle of a bar 117 wide, where the first button would be if it had a size.
    EXPECT_EQ(bar.HitTest(QPoint(58, 10)), COLLOCATE_NONE);
    QTest::mouseMove(&bar, QPoint(58, 10));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(58, 10));
    EXPECT_FALSE(page.HasWindow());
    const QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(58, 10), QColor(223, 236, 246));
    // The skin setting outlives this test, so it is put back for the others. The checks above are
    // all EXPECT, which do not return early, so a failed one still reaches this line.
    UseSkin(true);
}

}  // namespace
