/*
 * Decides where a frame snaps, when a drag frees it again and how it slides out of sight, working
 * on rectangles and numbers alone. The caller applies the returned rectangle, z-order request or
 * slide plan to the real window. The two globals hold the cursor and screen width that the caller
 * passes back in between steps.
 */
#include "hall/frame/FrameDock.h"

QPoint g_ptDockCursor;
int g_cxScreen = 0;

CFrameDock::DockResult CFrameDock::DockToNearestEdge(const DockRect& in, int cxScreen) {
    DockResult result;
    result.rect = in;
    DockRect& r = result.rect;
    if (r.left < kSnap) {
        result.side = DOCK_LEFT;
        // A frame slid away to its strip is recognised by that edge and left in place: with width
        // 284 it lies at left -281, right 3, so the side is reported but nothing moves.
        if (r.left != 0 && r.right != kStrip) {
            r.Offset(-r.left, 0);
            result.moved = true;
        }
    } else if (r.right > cxScreen - kSnap) {
        result.side = DOCK_RIGHT;
        if (r.right != cxScreen && r.left != cxScreen - kStrip) {
            r.Offset(cxScreen - r.right, 0);
            result.moved = true;
        }
    }
    // A separate test, not an else: near a corner the sideways shift above is kept while the side
    // becomes the top.
    if (r.top < kSnap) {
        result.side = DOCK_TOP;
        if (r.top != 0 && r.bottom != kStrip) {
            r.Offset(0, -r.top);
            result.moved = true;
        }
    }
    result.zorder = result.side != DOCK_NONE ? ZOrder::Topmost : ZOrder::LeaveTopmost;
    return result;
}

CFrameDock::ZOrder CFrameDock::OnMoving(DockRect& r, int& side, const QPoint& p, QPoint& dockCursor, int cx) {
    if (side == DOCK_NONE) {
        // Here, unlike in DockToNearestEdge, a left or right hit overwrites the top, though both
        // shifts are applied.
        if (r.top < kSnap) {
            side = DOCK_TOP;
            r.Offset(0, -r.top);
        }
        if (r.left < kSnap) {
            side = DOCK_LEFT;
            r.Offset(-r.left, 0);
        } else if (r.right + kSnap > cx) {
            side = DOCK_RIGHT;
            r.Offset(cx - r.right, 0);
        }
        return side != DOCK_NONE ? ZOrder::Topmost : ZOrder::Keep;
    }
    const int dx = p.x() - dockCursor.x();
    const int dy = p.y() - dockCursor.y();
    bool undocked = false;
    switch (side) {
    case DOCK_TOP:
        // Pulling down 3 pixels in one step frees the frame, or 2 when it also moves more than 10
        // to the right. It is then put at top = 5, which is just outside the snap range, so the
        // next step does not catch it at the top again.
        if (dy > 2 || (dx > 10 && dy > 1)) {
            undocked = true;
            r.Offset(0, kSnap - r.top);
        } else {
            r.Offset(0, -r.top);
            if (r.left < kSnap) r.Offset(-r.left, 0);
            else if (r.right + kSnap > cx) r.Offset(cx - r.right, 0);
        }
        break;
    case DOCK_LEFT:
        if (dx > 2 || (dy > 10 && dx > 1)) {
            undocked = true;
            r.Offset(kSnap - r.left, 0);
        } else if (dy <= 2) {
            r.Offset(-r.left, 0);
            if (r.top < kSnap) r.Offset(0, -r.top);
        }
        break;
    case DOCK_RIGHT: {
        const int d = dockCursor.x() - p.x();
        if (d > 2 || (dy > 10 && d > 1)) {
            undocked = true;
            r.Offset(-kSnap, 0);
        } else if (dy <= 0) {
            r.Offset(cx - r.right, 0);
            if (r.top < kSnap) r.Offset(0, -r.top);
        }
        break;
    }
    default:
        break;
    }
    if (undocked) side = DOCK_NONE;
    // The distances are thus measured from step to step, not from the start of the drag.
    dockCursor = p;
    return undocked ? ZOrder::LeaveTopmost : ZOrder::Keep;
}

CFrameDock::Slide CFrameDock::SlidePlan(const DockRect& r, int side, bool hide, int cx) {
    Slide s;
    s.active = true;
    const int w = r.Width(), h = r.Height();
    switch (side) {
    case DOCK_TOP:
        // Integer division loses a remainder, which the final point makes up. Hiding a 284 wide
        // frame at the left steps by -(284 / 13) = -21, reaching -273 after 13 steps; the final x
        // is 3 - 284 = -281.
        s.dy = hide ? -(r.bottom / kSlideSteps) : -(r.top / kSlideSteps);
        s.final = hide ? QPoint(r.left, kStrip - h) : QPoint(r.left, 0);
        break;
    case DOCK_LEFT:
        s.dx = hide ? -(r.right / kSlideSteps) : -(r.left / kSlideSteps);
        s.final = hide ? QPoint(kStrip - w, r.top) : QPoint(0, r.top);
        break;
    case DOCK_RIGHT:
        s.dx = hide ? (cx - r.left) / kSlideSteps : (cx - r.right) / kSlideSteps;
        s.final = hide ? QPoint(cx - kStrip, r.top) : QPoint(cx - w, r.top);
        break;
    default:
        s.active = false;
        s.final = QPoint(r.left, r.top);
        break;
    }
    return s;
}
