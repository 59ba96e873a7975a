#pragma once
// The edge-docking rules of the tree-only mini frame, on plain rectangles so the frame only
// applies what they decide. Screen coordinates; right and bottom are exclusive edges.

#include <QPoint>
#include <QRect>

inline constexpr int DOCK_NONE = 0;
inline constexpr int DOCK_TOP = 1;
inline constexpr int DOCK_LEFT = 2;
inline constexpr int DOCK_RIGHT = 3;

// The cursor at the end of the last moving step that started docked, and the primary screen's
// width read when the tree-only mode is entered.
extern QPoint g_ptDockCursor;
extern int g_cxScreen;

// A rectangle with Windows edges: right = left + width, bottom = top + height.
struct DockRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    void Offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    static DockRect FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
    bool operator==(const DockRect&) const = default;
};

class CFrameDock {
public:
    static constexpr int kSnap = 5;
    static constexpr int kStrip = 3;
    static constexpr int kSlideSteps = 13;

    // What a step asks of the frame's place in the z-order.
    enum class ZOrder { Keep, Topmost, LeaveTopmost };

    struct DockResult {
        int side = DOCK_NONE;
        bool moved = false;
        DockRect rect;
        ZOrder zorder = ZOrder::LeaveTopmost;
    };
    // Snaps a rectangle to a near edge (top wins over left or right).
    static DockResult DockToNearestEdge(const DockRect& r, int cxScreen);

    // One moving step: adjusts the proposed rectangle and the side; the cursor is only used and
    // stored when the step started docked.
    static ZOrder OnMoving(DockRect& r, int& side, const QPoint& cursor, QPoint& dockCursor, int cxScreen);

    struct Slide {
        int dx = 0, dy = 0;
        QPoint final;
        bool active = false;  // false when not docked
    };
    // The step and the final top-left corner of a slide away (hide) or back.
    static Slide SlidePlan(const DockRect& r, int side, bool hide, int cxScreen);
};
