#pragma once
// What the tab strip needs of the plaza view that holds it and the home page. GUI thread only.

class CRoomViewItem;
class QWidget;

struct IControlBarHost {
    // The plaza view's own window, placed in the view rectangle.
    virtual QWidget* GetPlazaWindow() = 0;
    // The home page (a room the plaza view keeps), or null.
    virtual CRoomViewItem* GetHomePage() = 0;
    // A room, not the home page, is the shown view.
    virtual void SetRoomActive(bool bRoomActive) = 0;
    virtual void LayoutForPlaza(int cx, int cy) = 0;
    virtual void LayoutForRoom(int cx, int cy) = 0;

protected:
    ~IControlBarHost() = default;
};
