#pragma once
// The skinned dialog with a content panel: the client area is a white panel inside a margin of
// the window colour, for dialogs of choices and short forms.

#include "kits/skinkit/SkinDialog.h"

class CSkinDialogEx : public CSkinDialog {
    Q_OBJECT
public:
    explicit CSkinDialogEx(UINT nIDTemplate, QWidget* parent = nullptr);

    // The panel's inset from the client area's edges, in pixels.
    static constexpr int kPanelMargin = 6;

protected:
    void DrawClientArea(QPainter* pDC, const QRect& area) override;
};
