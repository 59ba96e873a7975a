/*
 * Draws a tab with a close mark and turns a left click on that mark into closing the tab's room.
 * OnCreate loads the mark's image and sets the close area, which each resize computes again; mouse
 * moves keep the hover flag that picks the mark's picture. The owner must set m_nItemIndex and
 * m_pDlgControlBar, since a release on the mark looks the room up through them.
 */
#include "hall/views/SkinCloseButton.h"

#include "hall/views/DlgControlBar.h"
#include "hall/views/RoomViewItem.h"
#include "hall/views/ViewSkin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CSkinCloseButton::CSkinCloseButton(QWidget* parent) : CSkinButton(parent) {}

void CSkinCloseButton::OnCreate()
{
    long size = 0;
    const unsigned char* bytes = ReadViewSkin("Frame\\tab_close03.png", size);
    if (bytes != nullptr) m_ImageClose.LoadImage(bytes, size);
    RectifyCloseRect();
}

CSkinCloseButton::~CSkinCloseButton() = default;

QRect CSkinCloseButton::CloseArea(int nButtonWidth, int nCloseWidth, int nCloseHeight)
{
    // Edges as (left, top, right, bottom); QRect keeps right inclusive.
    int left = nButtonWidth - nCloseWidth / 2 - 2;
    // The image holds two pictures side by side, so half its width is one mark. For a tab 108 wide
    // and a 28 x 14 image the edges are 92 and 120, and the picture drawn covers x 92 to 105, two
    // pixels short of the tab's edge.
    int right = nButtonWidth + nCloseWidth / 2 - 2;
    return QRect(QPoint(left, 2), QPoint(right - 1, nCloseHeight + 2 - 1));
}

void CSkinCloseButton::RectifyCloseRect()
{
    m_rcClose = CloseArea(width(), m_ImageClose.GetWidth(), m_ImageClose.GetHeight());
}

void CSkinCloseButton::resizeEvent(QResizeEvent* event)
{
    CSkinButton::resizeEvent(event);
    RectifyCloseRect();
}

void CSkinCloseButton::OnMouseMove(QMouseEvent* event)
{
    bool inside = m_rcClose.contains(event->position().toPoint());
    // Repaints only when the pointer crosses the edge of the area, not on every move.
    if (inside != (m_bCloseHover != 0)) {
        m_bCloseHover = inside ? 1 : 0;
        update(m_rcClose);
    }
    CSkinButton::OnMouseMove(event);
}

void CSkinCloseButton::mouseReleaseEvent(QMouseEvent* event)
{
    QPoint point = event->position().toPoint();
    // The default handling clicks the tab first, which shows its room.
    CSkinButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (!m_rcClose.contains(point) || m_pDlgControlBar == nullptr) return;
    CRoomViewItem* room = m_pDlgControlBar->GetRoomViewItem(m_nItemIndex);
    if (room != nullptr) m_pDlgControlBar->CloseViewItem(room);
}

int CSkinCloseButton::GetFrameIndex() const
{
    if (!isEnabled()) return FrameDisabled;
    // In button mode the mode alone picks the frame, so the chosen tab looks pressed whether or
    // not the pointer is over it.
    if (IsButtonModeEnabled()) return GetButtonMode() == 1 ? FramePressed : FrameNormal;
    if (isDown()) return FramePressed;
    if (IsHovering()) return FrameHover;
    return FrameNormal;
}

void CSkinCloseButton::DrawItem(QPainter* pDC)
{
    QRect client = rect();
    if (HasButtonImage()) {
        DrawFrame(pDC, GetFrameIndex(), client);
    } else {
        // No face: a frame in the skin's button colours.
        const int frame = GetFrameIndex();
        COLORREF face = m_SkinAttribute.crFace, border = m_SkinAttribute.crBorder;
        if (frame == FrameHover) face = m_SkinAttribute.crFaceHot, border = m_SkinAttribute.crBorderHot;
        if (frame == FramePressed) face = m_SkinAttribute.crFacePressed, border = m_SkinAttribute.crBorderHot;
        if (frame == FrameDisabled) face = RGB(232, 234, 237);
        pDC->save();
        pDC->setPen(ColorFromRef(border));
        pDC->setBrush(ColorFromRef(face));
        // A one-pixel pen draws one pixel past the rectangle's width and height, hence one less of
        // each.
        pDC->drawRect(client.adjusted(0, 0, -1, -1));
        pDC->restore();
    }
    QRect text = client.adjusted(8, 0, -8, 0);
    text.translate(0, isDown() ? 3 : 1);
    DrawCaption(pDC, text, true);
    if (IsHovering() && !m_ImageClose.IsNull()) {
        // The left half is the normal mark and the right half the one under the pointer.
        int half = m_ImageClose.GetWidth() / 2;
        m_ImageClose.DrawImage(pDC, m_rcClose.left(), m_rcClose.top(), half, m_ImageClose.GetHeight(),
                               m_bCloseHover ? half : 0, 0);
    }
}
