#pragma once
// Drawing helpers of the skin pack: one palette and one set of shapes for every image, so the
// whole skin shares one look. Bitmaps (BMP) are opaque with magenta 0xFF00FF as the key colour,
// so their outlines are drawn without anti-aliasing (a blended edge would tint the key colour);
// PNG images carry alpha and are drawn smooth.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <functional>

namespace skinart {

// Palette.
inline const QColor kKey{255, 0, 255};
inline const QColor kNavy{28, 47, 80};          // main text
inline const QColor kHeaderTop{47, 96, 146};    // header gradient, top
inline const QColor kHeaderBottom{25, 62, 104}; // header gradient, bottom
inline const QColor kAccent{60, 149, 213};      // selection, active state
inline const QColor kAccentDark{36, 112, 171};
inline const QColor kBack{225, 236, 244};       // window background
inline const QColor kBorder{194, 209, 231};
inline const QColor kLine{168, 186, 208};
inline const QColor kPaper{255, 255, 255};
inline const QColor kPaperAlt{244, 248, 252};
inline const QColor kGrey{150, 158, 168};
inline const QColor kDisabledFace{232, 234, 237};
inline const QColor kDanger{205, 56, 48};

// Button states in frame order.
enum ButtonFrame { kNormal = 0, kPressed = 1, kFocus = 2, kHover = 3, kDisabled = 4 };

// An opaque canvas filled with the key colour (for BMP) or a transparent one (for PNG).
QImage KeyCanvas(int width, int height);
QImage AlphaCanvas(int width, int height);

// Frames of frameWidth x frameHeight side by side; draw(p, frameRect, frame) paints each.
QImage Strip(int frameWidth, int frameHeight, int frames, bool keyed,
             const std::function<void(QPainter&, const QRect&, int)>& draw);

void VGradient(QPainter& p, const QRect& r, const QColor& top, const QColor& bottom);
void HeaderBand(QPainter& p, const QRect& r);
// A faint drafting grid, fading out to the right.
void DraftGrid(QPainter& p, const QRect& r, int pitch, int alphaLeft, int alphaRight);

QFont UiFont(int pixelHeight, bool bold = false);
void Text(QPainter& p, const QRect& r, const QString& text, const QColor& colour, int pixelHeight, bool bold = false,
          int flags = Qt::AlignCenter);

// A push-button face in one of the five states, with its label; fits r, corner radius 3 * scale.
void PushFace(QPainter& p, const QRect& r, int frame, const QString& label, double scale, bool primary);
// The background of a caption button on the dark header band (nothing in the normal state).
void CaptionFace(QPainter& p, const QRect& r, int frame, bool danger);
// The glyph colour of a caption button.
QColor CaptionGlyph(int frame);

// Scales a size for a DPI variant, rounding to the nearest pixel.
inline int Scaled(int value, double scale) { return static_cast<int>(value * scale + 0.5); }

}  // namespace skinart
