/*
 * Draws a push button from a strip of frames or, without one, from the shared skin colours. Both
 * SetButtonImage overloads decode the picture and pass it to ApplyFace, which keys it, sizes the
 * button and sets or clears the window mask. Pointer and state events only update flags and ask
 * for a repaint. paintEvent then runs DrawItem, which asks GetFrameIndex for the frame, paints the
 * face and puts the caption on top.
 */
#include "kits/skinkit/SkinButton.h"

#include "kits/skinkit/SkinImage.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

tagSkinButtonAttribute CSkinButton::m_SkinAttribute;

CSkinButton::CSkinButton(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_Hover);
    // Delivers move events with no button held, which OnMouseMove needs to keep m_bHovering right.
    setMouseTracking(true);
    setFlat(true);
    setFont(CSkinAttribute::m_DefaultFont);
}

CSkinButton::~CSkinButton() = default;

bool CSkinButton::SetButtonImage(const void* pBytes, long lSize, bool bShaped) {
    QImage raw, keyed;
    if (!CSkinImage::Decode(pBytes, lSize, raw, keyed)) return false;
    // Only the raw picture is passed on, because ApplyFace makes its own keyed copy.
    ApplyFace(raw, bShaped);
    return true;
}

bool CSkinButton::SetButtonImage(CSkinImage& image, bool bShaped) {
    if (!image.LockResource()) return false;
    const QImage raw = image.GetRawImage();
    image.UnLockResource();
    ApplyFace(raw, bShaped);
    return true;
}

void CSkinButton::ApplyFace(const QImage& raw, bool bShaped) {
    m_Face = CSkinImage::KeyedCopy(raw, SKIN_KEY_COLOR);
    m_bShaped = bShaped;
    const QSize frame = GetFrameSize();
    resize(frame);
    updateGeometry();
    if (bShaped && !frame.isEmpty()) {
        // The mask is cut from frame 0 and serves all states, so parts of another frame outside
        // that outline do not show.
        const QImage mask = m_Face.copy(QRect(QPoint(0, 0), frame)).createAlphaMask();
        setMask(QBitmap::fromImage(mask));
    } else {
        // Removes the outline that an earlier shaped face may have left.
        clearMask();
    }
    update();
}

QSize CSkinButton::GetFrameSize() const {
    if (m_Face.isNull()) return QSize(0, 0);
    // Integer division: a strip 202 wide gives frames 40 wide, and the last 2 columns belong to no
    // frame.
    return QSize(m_Face.width() / kFrameCount, m_Face.height());
}

QSize CSkinButton::sizeHint() const {
    if (!m_Face.isNull()) return GetFrameSize();
    return QPushButton::sizeHint();
}

void CSkinButton::EnanbleButtonMode(bool bEnable) {
    m_bButtonMode = bEnable;
    update();
}

void CSkinButton::SetButtonMode(int nMode) {
    m_nButtonMode = nMode;
    update();
}

void CSkinButton::SetTextColor(COLORREF colour) {
    m_crText = colour;
    // A separate flag is needed because 0 in m_crText is a valid colour, black.
    m_bOwnTextColor = true;
    update();
}

QColor CSkinButton::GetTextColor() const {
    if (!isEnabled()) return ColorFromRef(m_SkinAttribute.crDisabledText);
    return ColorFromRef(m_bOwnTextColor ? m_crText : m_SkinAttribute.crTextColor);
}

// The order of the tests is the priority. Disabled beats everything, and button mode then ignores
// press, pointer and focus. Otherwise pressed beats hover and hover beats focus, so a focused
// button under the pointer shows frame 3.
int CSkinButton::GetFrameIndex() const {
    if (!isEnabled()) return FrameDisabled;
    if (m_bButtonMode) return m_nButtonMode == 1 ? FramePressed : FrameNormal;
    if (isDown()) return FramePressed;
    if (m_bHovering) return FrameHover;
    if (hasFocus()) return FrameFocus;
    return FrameNormal;
}

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawItem(&painter);
}

void CSkinButton::DrawFrame(QPainter* pDC, int nFrame, const QRect& target) const {
    const QSize frame = GetFrameSize();
    if (frame.isEmpty()) return;
    // With frames 40 wide, frame 3 starts at x = 120.
    const QRect source(nFrame * frame.width(), 0, frame.width(), frame.height());
    pDC->save();
    pDC->setRenderHint(QPainter::SmoothPixmapTransform, false);
    pDC->drawImage(target, m_Face, source);
    pDC->restore();
}

void CSkinButton::DrawCaption(QPainter* pDC, const QRect& area, bool bElide) const {
    if (text().isEmpty()) return;
    pDC->save();
    pDC->setFont(font());
    pDC->setPen(GetTextColor());
    const QString caption = bElide ? pDC->fontMetrics().elidedText(text(), Qt::ElideRight, area.width()) : text();
    pDC->drawText(area, Qt::AlignCenter | Qt::TextSingleLine, caption);
    pDC->restore();
}

void CSkinButton::DrawItem(QPainter* pDC) {
    const int frame = GetFrameIndex();
    const QRect client = rect();
    if (!m_Face.isNull()) {
        DrawFrame(pDC, frame, client);
    } else {
        // No face: the skin's button colours.
        COLORREF face = m_SkinAttribute.crFace, border = m_SkinAttribute.crBorder;
        if (frame == FrameHover) face = m_SkinAttribute.crFaceHot, border = m_SkinAttribute.crBorderHot;
        if (frame == FramePressed) face = m_SkinAttribute.crFacePressed, border = m_SkinAttribute.crBorderHot;
        if (frame == FrameDisabled) face = RGB(232, 234, 237);
        pDC->save();
        pDC->setPen(ColorFromRef(border));
        pDC->setBrush(ColorFromRef(face));
        // A one-pixel outline extends one pixel past the rectangle's size, so an 80 x 24 button
        // draws 79 x 23 to keep its right and bottom lines visible.
        pDC->drawRect(client.adjusted(0, 0, -1, -1));
        if (frame == FrameFocus) {
            pDC->setPen(QPen(ColorFromRef(m_SkinAttribute.crBorderHot), 1, Qt::DotLine));
            pDC->setBrush(Qt::NoBrush);
            pDC->drawRect(client.adjusted(3, 3, -4, -4));
        }
        pDC->restore();
    }
    // The caption moves one pixel down and right while the button is pressed. In button mode frame
    // 1 means selected, so the caption stays put.
    DrawCaption(pDC, frame == FramePressed && !m_bButtonMode ? client.translated(1, 1) : client, true);
}

void CSkinButton::enterEvent(QEnterEvent* event) {
    m_bHovering = true;
    update();
    QPushButton::enterEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event) {
    m_bHovering = false;
    update();
    QPushButton::leaveEvent(event);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event);
    QPushButton::mouseMoveEvent(event);
}

// While a mouse button is held, Qt keeps sending moves to the pressed widget and delays the leave
// event, so hovering is worked out from the position here. A repaint is asked for only when the
// pointer crosses the edge.
void CSkinButton::OnMouseMove(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_bHovering) {
        m_bHovering = inside;
        update();
    }
}

void CSkinButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QPushButton::changeEvent(event);
}
