#pragma once
// A tab of the control bar: a skinned button with a close mark in its top-right corner, shown
// while the pointer is over the tab.

#include "kits/skinkit/PngImage.h"
#include "kits/skinkit/SkinButton.h"

#include <QRect>

class CDlgControlBar;

class CSkinCloseButton : public CSkinButton {
public:
    explicit CSkinCloseButton(QWidget* parent = nullptr);
    ~CSkinCloseButton() override;

    // The window's creation: the close image from the skin, the close area.
    void OnCreate();

    int GetFrameIndex() const override;

    // The close area for a tab B wide (button coordinates).
    static QRect CloseArea(int nButtonWidth, int nCloseWidth, int nCloseHeight);
    const QRect& GetCloseRect() const { return m_rcClose; }
    bool IsCloseHover() const { return m_bCloseHover != 0; }
    bool HasCloseImage() const { return !m_ImageClose.IsNull(); }

    int m_nItemIndex = -1;
    CDlgControlBar* m_pDlgControlBar = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void OnMouseMove(QMouseEvent* event) override;
    void DrawItem(QPainter* pDC) override;

private:
    void RectifyCloseRect();

    CPngImage m_ImageClose;
    BYTE m_bCloseHover = 0;
    QRect m_rcClose;
};
