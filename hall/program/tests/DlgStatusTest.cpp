// The wait popup: owner rule, window lifetime, animation, cancel.

#include "hall/tests/HallTestSupport.h"

#include "hall/program/GlobalAttemper.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

TEST(DlgStatusTest, OnlyTheOwnerOrNoOwnerHidesIt) {
    CGlobalAttemper attemper;
    QObject view;
    QObject other;
    ASSERT_TRUE(attemper.ShowStatus("正在检测大厅更新信息...", &view));
    // QPointer turns null when the dialog is destroyed, so the last check of this block shows that
    // HideStatus deletes the window itself, with no event loop run in between.
    QPointer<QDialog> window = attemper.m_DlgStatus.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(attemper.m_DlgStatus.GetCancelButton()->isVisible());
    EXPECT_EQ(attemper.m_DlgStatus.GetText(), QString::fromUtf16(u"正在检测大厅更新信息..."));

    EXPECT_FALSE(attemper.HideStatus(&other));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(attemper.HideStatus(&view));
    EXPECT_EQ(window, nullptr);

    // A null caller may hide a window that another object owns.
    attemper.ShowStatus("正在验证登录信息...", &view);
    EXPECT_TRUE(attemper.HideStatus(nullptr));
    EXPECT_EQ(attemper.m_DlgStatus.GetWindow(), nullptr);
    EXPECT_TRUE(attemper.HideStatus(nullptr));  // nothing shown: still fine
}

TEST(DlgStatusTest, ShowingAgainReplacesTextAndOwnerInTheSameWindow) {
    CGlobalAttemper attemper;
    QObject first;
    QObject second;
    attemper.ShowStatus("正在读取用户信息...", &first);
    QDialog* window = attemper.m_DlgStatus.GetWindow();
    attemper.ShowStatus("正在读取服务列表信息...", &second);
    EXPECT_EQ(attemper.m_DlgStatus.GetWindow(), window);
    EXPECT_EQ(attemper.m_DlgStatus.GetOwner(), &second);
    // The second show took the window over, so the first owner now counts as a stranger.
    EXPECT_FALSE(attemper.HideStatus(&first));
    EXPECT_TRUE(attemper.HideStatus(&second));
}

TEST(DlgStatusTest, AnimationTurnsAndKeepsItsFrameAcrossWindows) {
    CDlgStatus status;
    QObject owner;
    status.ShowStatus("正在读取服务版本信息...", &owner);
    // The timer runs by itself.
    ASSERT_TRUE(WaitFor([&] { return status.GetFrame() != 0; }));
    status.HideStatus(nullptr);
    // Read once the window is hidden. The test pumps no events after this, so a real timer tick
    // cannot move the frame between this value and the checks below.
    const WORD reached = status.GetFrame();
    status.ShowStatus("正在读取服务版本信息...", &owner);
    EXPECT_EQ(status.GetFrame(), reached);
    // Steps the handler by hand: from frame 3, eight calls give 4, 5, 6, 7, 0, 1, 2 and 3 again.
    for (int i = 0; i < 8; ++i) status.OnTimer(IDT_STATUS_ANIMATE);
    EXPECT_EQ(status.GetFrame(), reached);  // eight frames wrap around
    status.OnTimer(IDT_STATUS_ANIMATE + 1);
    EXPECT_EQ(status.GetFrame(), reached);  // other timers are not the animation's
    status.HideStatus(nullptr);
}

TEST(DlgStatusTest, PaintsTheStripAndTheTextOnTheBackground) {
    CDlgStatus status;
    status.ShowStatus("正在验证登录信息...", nullptr);
    QDialog* window = status.GetWindow();
    const QImage image = window->grab().toImage();
    // Drawn through a 16-bit image: the background as that image holds it.
    QImage quantised(1, 1, QImage::Format_RGB16);
    // RGB16 keeps five or six bits a channel, so the exact colour would differ from the grabbed
    // pixels and make plain background look drawn. A red of 100, for example, is stored as 12 and
    // read back as 99.
    quantised.fill(ColorFromRef(CSkinWndObject::m_SkinAttribute.crBackGround));
    const QColor background(quantised.pixel(0, 0));
    // QRect's bottom and right are inclusive: an area at 10 with size 32 ends at pixel 41, hence
    // the <= in both loops.
    auto drawnIn = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(image.pixel(x, y)) != background) return true;
        return false;
    };
    EXPECT_TRUE(drawnIn(QRect(10, 10, 32, 32)));                        // the animation
    // Starting at 60 with a width of image.width() - 61, the area ends one column short of the
    // image's last one.
    EXPECT_TRUE(drawnIn(QRect(60, 20, image.width() - 61, 12)));        // the text
    // The counter-check: without it, a wrong background colour would let the two checks above
    // pass.
    EXPECT_FALSE(drawnIn(QRect(0, image.height() - 2, 8, 2)));          // plain background
    // Magenta is the strip's transparent colour, never shown.
    for (int y = 10; y < 42; ++y)
        for (int x = 10; x < 42; ++x) ASSERT_NE(QColor(image.pixel(x, y)), QColor(255, 0, 255));
    status.HideStatus(nullptr);
}

TEST(DlgStatusTest, CancelAsksTheOwnerStillThere) {
    CDlgStatus status;
    MessageSink owner;
    status.ShowStatus("正在检测大厅更新信息...", &owner);
    status.OnCancel();
    // The cancel is posted, not sent, so it reaches the owner only when events are processed.
    ProcessEvents();
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].type, kCommandEventType);
    EXPECT_EQ(owner.received[0].wParam, IDM_CANCEL_CONNECT);

    auto gone = std::make_unique<MessageSink>();
    status.ShowStatus("正在检测大厅更新信息...", gone.get());
    gone.reset();
    status.OnCancel();  // the owner went away: nothing is posted, nothing breaks
    ProcessEvents();
    EXPECT_EQ(owner.received.size(), 1u);
    status.HideStatus(nullptr);
}

}  // namespace
