#pragma once
// An image button. Its face is a strip of five frames side by side: 0 normal, 1 pressed (or
// selected in button mode), 2 focused, 3 under the pointer, 4 disabled. Setting the face sizes
// the button to one frame; a larger button stretches the frame. Without a face the button draws
// itself in the skin's button colours.

#include "kits/skinkit/SkinAttribute.h"
#include "kits/skinkit/SkinTypes.h"

#include <QImage>
#include <QPushButton>

class CSkinImage;

class CSkinButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kFrameCount = 5;
    enum Frame { FrameNormal = 0, FramePressed = 1, FrameFocus = 2, FrameHover = 3, FrameDisabled = 4 };

    explicit CSkinButton(QWidget* parent = nullptr);
    ~CSkinButton() override;

    // Colours shared by every skinned button.
    static tagSkinButtonAttribute m_SkinAttribute;

    // The face from encoded bitmap bytes or a skin image. With bShaped the button's window takes
    // the shape of the face (pixels of the key colour are cut out). False when the face cannot
    // be decoded; the button then keeps its previous face.
    bool SetButtonImage(const void* pBytes, long lSize, bool bShaped);
    bool SetButtonImage(CSkinImage& image, bool bShaped);
    bool HasButtonImage() const { return !m_Face.isNull(); }
    // The width and height of one frame (0 x 0 without a face).
    QSize GetFrameSize() const;

    // Tab-like use: in button mode the face shows frame 1 while the mode is 1, else frame 0.
    void EnanbleButtonMode(bool bEnable);
    void SetButtonMode(int nMode);
    bool IsButtonModeEnabled() const { return m_bButtonMode; }
    int GetButtonMode() const { return m_nButtonMode; }

    void SetTextColor(COLORREF colour);
    bool IsHovering() const { return m_bHovering; }

    // The frame the current state shows.
    virtual int GetFrameIndex() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Subclasses extend these and call the base.
    virtual void DrawItem(QPainter* pDC);
    virtual void OnMouseMove(QMouseEvent* event);

    // Draws one frame of the face over the rectangle (nothing without a face).
    void DrawFrame(QPainter* pDC, int nFrame, const QRect& target) const;
    // The caption in the button's colour (grey when disabled), centred in the rectangle.
    void DrawCaption(QPainter* pDC, const QRect& area, bool bElide) const;
    QColor GetTextColor() const;

private:
    void ApplyFace(const QImage& raw, bool bShaped);

    QImage m_Face;  // keyed (transparent) strip
    bool m_bShaped = false;
    bool m_bButtonMode = false;
    int m_nButtonMode = 0;
    bool m_bHovering = false;
    bool m_bOwnTextColor = false;
    COLORREF m_crText = 0;
};
