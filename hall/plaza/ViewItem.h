#pragma once
// The view interfaces of the plaza view.

#include "common/UnknownEx.h"

class QWidget;
using HWND = QWidget*;

// {B15641A1-B3B0-4D8C-B4AF-A73A5F0CAC54}
inline constexpr GUID IID_IViewItem{0xB15641A1, 0xB3B0, 0x4D8C, {0xB4, 0xAF, 0xA7, 0x3A, 0x5F, 0x0C, 0xAC, 0x54}};
// {9538925B-19A8-433B-A42A-9D235F727981}
inline constexpr GUID IID_IPlazaViewItem{0x9538925B, 0x19A8, 0x433B, {0xA4, 0x2A, 0x9D, 0x23, 0x5F, 0x72, 0x79, 0x81}};
inline constexpr DWORD VER_IPlazaViewItem = 0x01010100;

struct IViewItem : IUnknownEx {
    virtual HWND GetWindowHandle() = 0;

protected:
    ~IViewItem() = default;
};

struct IPlazaViewItem : IViewItem {
    // Clears the logged-on flag and asks the view (by a posted command) to show the login dialog.
    virtual bool ShowLoginDialog() = 0;
    // Begins the session chain for the login dialog's validated input.
    virtual bool StartLogon() = 0;

protected:
    ~IPlazaViewItem() = default;
};
