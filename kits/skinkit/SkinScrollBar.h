#pragma once
// Skins the scroll bars of a scrolling control: a slim track in the window colour and a rounded
// thumb that lights up under the pointer, no arrow buttons.

class QWidget;

class CSkinScrollBar {
public:
    // False when the control has no scroll bars of its own (not a scroll area).
    bool InitScrollBar(QWidget* pWnd);

    static constexpr int kThickness = 12;
};
