/*
 * Checks the docking arithmetic of CFrameDock with plain rectangles and cursor points, so no
 * window is needed. One part settles a frame at rest against an edge, one adjusts a proposed
 * rectangle while the frame is dragged, and one plans the slide that hides or shows a docked
 * frame. The drag step keeps its state in the caller's side and dockCursor, which it updates in
 * place along with the rectangle. Screen edges are 0 on the left and top and kScreen on the right.
 */
#include "hall/frame/FrameDock.h"

#include <gtest/gtest.h>

namespace {

constexpr int kScreen = 1280;

// Takes a width and height but stores right and bottom, so Rect(4, 100) spans 4 to 288.
DockRect Rect(int left, int top, int width = 284, int height = 600) { return {left, top, left + width, top + height}; }

TEST(FrameDockTest, DockToNearestEdgeSnapsWithinFivePixels) {
    // The snap distance is exclusive: a gap of 4 docks, a gap of 5 does not. A frame already at
    // the edge or slid away reports its side with moved false, so a hidden strip (left 3 - 284 =
    // -281, right 3) is not pulled back into view.
    struct Case {
        DockRect in;
        int side;
        bool moved;
        DockRect out;
    } cases[] = {
        {Rect(4, 100), DOCK_LEFT, true, Rect(0, 100)},
        {Rect(5, 100), DOCK_NONE, false, Rect(5, 100)},
        {Rect(0, 100), DOCK_LEFT, false, Rect(0, 100)},
        {Rect(3 - 284, 100), DOCK_LEFT, false, Rect(3 - 284, 100)},  // slid away: stays a strip
        {Rect(kScreen - 284 + 1, 100), DOCK_RIGHT, true, Rect(kScreen - 284, 100)},
        {Rect(kScreen - 284 - 5, 100), DOCK_NONE, false, Rect(kScreen - 289, 100)},
        {Rect(kScreen - 3, 100), DOCK_RIGHT, false, Rect(kScreen - 3, 100)},
        {Rect(300, 4), DOCK_TOP, true, Rect(300, 0)},
        {Rect(300, 3 - 600), DOCK_TOP, false, Rect(300, 3 - 600)},
        // The corner: both edges snap and top wins.
        {Rect(2, 3), DOCK_TOP, true, Rect(0, 0)},
    };
    for (const Case& c : cases) {
        const CFrameDock::DockResult r = CFrameDock::DockToNearestEdge(c.in, kScreen);
        EXPECT_EQ(r.side, c.side) << c.in.left << "," << c.in.top;
        EXPECT_EQ(r.moved, c.moved) << c.in.left << "," << c.in.top;
        EXPECT_EQ(r.rect, c.out) << c.in.left << "," << c.in.top;
        // The z-order follows the side, not moved: a frame that is docked without needing a move
        // still has to be topmost.
        EXPECT_EQ(r.zorder, c.side != DOCK_NONE ? CFrameDock::ZOrder::Topmost : CFrameDock::ZOrder::LeaveTopmost);
    }
}

TEST(FrameDockTest, MovingFreeFrameDocksAndSideWinsOverTop) {
    QPoint dockCursor(7, 7);
    int side = DOCK_NONE;
    DockRect r = Rect(2, 3);
    EXPECT_EQ(CFrameDock::OnMoving(r, side, QPoint(50, 50), dockCursor, kScreen), CFrameDock::ZOrder::Topmost);
    // Both edges snap here, but one side is stored; left wins, whereas DockToNearestEdge reports
    // top for the same rectangle.
    EXPECT_EQ(side, DOCK_LEFT);
    EXPECT_EQ(r, Rect(0, 0));
    EXPECT_EQ(dockCursor, QPoint(7, 7));  // not stored on a free step

    side = DOCK_NONE;
    r = Rect(kScreen - 280, 200);
    // The proposed right edge is 1000 + 284 = 1284, past the screen, and is drawn back to 1280.
    CFrameDock::OnMoving(r, side, QPoint(), dockCursor, kScreen);
    EXPECT_EQ(side, DOCK_RIGHT);
    EXPECT_EQ(r.right, kScreen);

    side = DOCK_NONE;
    r = Rect(5, 5);
    EXPECT_EQ(CFrameDock::OnMoving(r, side, QPoint(), dockCursor, kScreen), CFrameDock::ZOrder::Keep);
    EXPECT_EQ(side, DOCK_NONE);
    EXPECT_EQ(r, Rect(5, 5));
}

TEST(FrameDockTest, MovingDockedFrameUndocksPastTheThresholds) {
    // Three pixels across the docked edge, or eleven along it, release the frame; two across keep
    // it. A released left or top dock lands at 5, the first gap that does not dock again. Below
    // the thresholds, movement along a side edge passes the proposed rectangle through, so left
    // stays 1 while the side remains docked.
    struct Case {
        int side;
        DockRect proposed;
        QPoint cursor;  // from (100, 100)
        int sideAfter;
        DockRect out;
    } cases[] = {
        {DOCK_TOP, Rect(300, 1), {100, 102}, DOCK_TOP, Rect(300, 0)},
        {DOCK_TOP, Rect(300, 1), {100, 103}, DOCK_NONE, Rect(300, 5)},
        {DOCK_TOP, Rect(300, 1), {111, 102}, DOCK_NONE, Rect(300, 5)},
        {DOCK_TOP, Rect(3, 1), {100, 100}, DOCK_TOP, Rect(0, 0)},  // keeps the corner
        {DOCK_LEFT, Rect(1, 200), {102, 100}, DOCK_LEFT, Rect(0, 200)},
        {DOCK_LEFT, Rect(1, 200), {103, 100}, DOCK_NONE, Rect(5, 200)},
        {DOCK_LEFT, Rect(1, 200), {102, 111}, DOCK_NONE, Rect(5, 200)},
        {DOCK_LEFT, Rect(1, 200), {101, 103}, DOCK_LEFT, Rect(1, 200)},  // vertical drag as proposed
        {DOCK_LEFT, Rect(1, 3), {100, 100}, DOCK_LEFT, Rect(0, 0)},
        {DOCK_RIGHT, Rect(kScreen - 285, 200), {98, 100}, DOCK_RIGHT, Rect(kScreen - 284, 200)},
        {DOCK_RIGHT, Rect(kScreen - 285, 200), {97, 100}, DOCK_NONE, Rect(kScreen - 290, 200)},
        {DOCK_RIGHT, Rect(kScreen - 285, 200), {99, 101}, DOCK_RIGHT, Rect(kScreen - 285, 200)},
    };
    for (const Case& c : cases) {
        // Reset for each case because OnMoving overwrites it.
        QPoint dockCursor(100, 100);
        int side = c.side;
        DockRect r = c.proposed;
        const CFrameDock::ZOrder z = CFrameDock::OnMoving(r, side, c.cursor, dockCursor, kScreen);
        EXPECT_EQ(side, c.sideAfter) << c.side << " " << c.cursor.x() << "," << c.cursor.y();
        EXPECT_EQ(r, c.out) << c.side << " " << c.cursor.x() << "," << c.cursor.y();
        EXPECT_EQ(z, c.sideAfter == DOCK_NONE ? CFrameDock::ZOrder::LeaveTopmost : CFrameDock::ZOrder::Keep);
        // A docked step stores the cursor even when it undocks, so the next step measures its
        // travel from here.
        EXPECT_EQ(dockCursor, c.cursor);
    }
}

TEST(FrameDockTest, SlideLeavesAThreePixelStrip) {
    const DockRect left = Rect(0, 100, 284, 600);
    CFrameDock::Slide s = CFrameDock::SlidePlan(left, DOCK_LEFT, true, kScreen);
    // Integer division gives a step of 21 pixels. The travel of 281 is no multiple of that, so
    // final carries the exact resting place.
    EXPECT_EQ(s.dx, -(284 / 13));
    EXPECT_EQ(s.final, QPoint(3 - 284, 100));
    s = CFrameDock::SlidePlan(Rect(3 - 284, 100), DOCK_LEFT, false, kScreen);
    EXPECT_EQ(s.final, QPoint(0, 100));

    s = CFrameDock::SlidePlan(Rect(kScreen - 284, 100), DOCK_RIGHT, true, kScreen);
    EXPECT_EQ(s.dx, 284 / 13);
    EXPECT_EQ(s.final, QPoint(kScreen - 3, 100));
    s = CFrameDock::SlidePlan(Rect(kScreen - 3, 100), DOCK_RIGHT, false, kScreen);
    EXPECT_EQ(s.final, QPoint(kScreen - 284, 100));

    s = CFrameDock::SlidePlan(Rect(300, 0), DOCK_TOP, true, kScreen);
    EXPECT_EQ(s.dy, -(600 / 13));
    EXPECT_EQ(s.final, QPoint(300, 3 - 600));

    // With no docked side there is no direction to slide in, so the plan is inactive even when
    // hiding is asked for.
    EXPECT_FALSE(CFrameDock::SlidePlan(Rect(300, 300), DOCK_NONE, true, kScreen).active);
}

}  // namespace
