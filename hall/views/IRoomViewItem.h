#pragma once
// The view interface of a room (a web service's tab).

#include "hall/plaza/ViewItem.h"

struct tagListKindInfo;
struct tagListServerInfo;

// {A3AF02FF-89F0-4B30-8206-DA1D19115829}
inline constexpr GUID IID_IRoomViewItem{0xA3AF02FF, 0x89F0, 0x4B30, {0x82, 0x06, 0xDA, 0x1D, 0x19, 0x11, 0x58, 0x29}};
inline constexpr DWORD VER_IRoomViewItem = 0x01010100;
inline constexpr DWORD VER_IViewItem = 0x01010100;

struct IRoomViewItem : IViewItem {
    // Destroys the room's window; the object stays until Release.
    virtual void CloseRoom() = 0;
    // The records of the room's service and of its kind, or null without a service.
    virtual tagListKindInfo* GetKindInfo() = 0;
    virtual tagListServerInfo* GetServerInfo() = 0;

protected:
    ~IRoomViewItem() = default;
};
