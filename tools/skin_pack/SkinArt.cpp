/*
 * Paints the shared shapes of the skin with QPainter. KeyCanvas and AlphaCanvas create the blank
 * images, Strip lays out equal frames on one of them and hands each frame's rectangle to a
 * callback, and the remaining functions paint into a rectangle that the caller passes. Helpers
 * that change pen, brush, font or render hints save and restore the painter, so they can be called
 * in sequence without affecting one another.
 */
#include "tools/skin_pack/SkinArt.h"

#include <QFont>
#include <QLinearGradient>

namespace skinart {

QImage KeyCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kKey);
    return image;
}

QImage AlphaCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so areas that nobody paints need this fill.
    image.fill(Qt::transparent);
    return image;
}

QImage Strip(int frameWidth, int frameHeight, int frames, bool keyed,
             const std::function<void(QPainter&, const QRect&, int)>& draw) {
    QImage image = keyed ? KeyCanvas(frameWidth * frames, frameHeight) : AlphaCanvas(frameWidth * frames, frameHeight);
    QPainter p(&image);
    for (int i = 0; i < frames; ++i) {
        const QRect r(i * frameWidth, 0, frameWidth, frameHeight);
        // Pen, brush, clip and hints set by the callback end with its frame and cannot reach the
        // next one.
        p.save();
        // The clip stops a stroke or label that runs over the edge from showing in the
        // neighbouring frame. With 28-pixel frames, frame 2 may touch x 56 to 83 and nothing else.
        p.setClipRect(r);
        p.setRenderHint(QPainter::Antialiasing, !keyed);
        draw(p, r, i);
        p.restore();
    }
    return image;
}

void VGradient(QPainter& p, const QRect& r, const QColor& top, const QColor& bottom) {
    // QRect::bottomLeft lies on the last row, not one below it, so the gradient reaches its end
    // colour inside r.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

void HeaderBand(QPainter& p, const QRect& r) {
    VGradient(p, r, kHeaderTop, kHeaderBottom);
    // A thin highlight under the top edge gives the band its depth.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), QColor(92, 140, 188));
}

// The pitch must be positive, or the loops would not end. Both loops stop before the last column
// and row, so no line falls on the right or bottom edge.
void DraftGrid(QPainter& p, const QRect& r, int pitch, int alphaLeft, int alphaRight) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int x = r.left(); x < r.right(); x += pitch) {
        const double t = r.width() > 1 ? double(x - r.left()) / (r.width() - 1) : 0.0;
        // Each vertical line has one alpha, taken from its position. With width 290 and alpha 18
        // to 0, the line at x 150 gets 18 - 18 * 150 / 289, cut to 8.
        const int a = static_cast<int>(alphaLeft + (alphaRight - alphaLeft) * t);
        p.fillRect(QRect(x, r.top(), 1, r.height()), QColor(255, 255, 255, a));
    }
    for (int y = r.top(); y < r.bottom(); y += pitch) {
        // A horizontal line crosses the whole fade, so it needs a gradient instead of a single
        // alpha.
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(255, 255, 255, alphaLeft));
        g.setColorAt(1, QColor(255, 255, 255, alphaRight));
        p.fillRect(QRect(r.left(), y, r.width(), 1), g);
    }
    p.restore();
}

QFont UiFont(int pixelHeight, bool bold) {
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void Text(QPainter& p, const QRect& r, const QString& text, const QColor& colour, int pixelHeight, bool bold, int flags) {
    p.save();
    p.setFont(UiFont(pixelHeight, bold));
    p.setPen(colour);
    p.drawText(r, flags, text);
    p.restore();
}

// kNormal and kFocus share the default colours, and focus adds a dotted inner frame afterwards.
// The disabled look ignores primary.
void PushFace(QPainter& p, const QRect& r, int frame, const QString& label, double scale, bool primary) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // A one-pixel outline covers one pixel more than its rectangle in each direction, so the face
    // is shrunk to stay inside r.
    const QRect face = r.adjusted(0, 0, -1, -1);
    QColor top, bottom, edge, ink;
    switch (frame) {
    case kPressed:
        top = primary ? kAccentDark : QColor(205, 220, 236);
        bottom = primary ? kAccent.darker(115) : QColor(220, 231, 243);
        edge = primary ? QColor(26, 84, 132) : kLine.darker(110);
        ink = primary ? kPaper : kNavy;
        break;
    case kHover:
        top = primary ? QColor(96, 172, 228) : kPaper;
        bottom = primary ? kAccent : QColor(226, 238, 250);
        edge = primary ? kAccentDark : kAccent;
        ink = primary ? kPaper : kNavy;
        break;
    case kDisabled:
        top = kDisabledFace;
        bottom = kDisabledFace;
        edge = QColor(200, 204, 210);
        ink = kGrey;
        break;
    default:
        top = primary ? QColor(78, 160, 222) : kPaper;
        bottom = primary ? kAccentDark : QColor(232, 240, 248);
        edge = primary ? QColor(30, 96, 150) : kLine;
        ink = primary ? kPaper : kNavy;
        break;
    }
    const int radius = Scaled(3, scale);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    p.drawRoundedRect(face, radius, radius);
    if (frame == kFocus) {
        p.setPen(QPen(kAccent, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(face.adjusted(Scaled(3, scale), Scaled(3, scale), -Scaled(3, scale), -Scaled(3, scale)));
    }
    p.restore();
    if (!label.isEmpty()) {
        // The pressed label moves down one pixel at every scale.
        const QRect text = frame == kPressed ? r.translated(0, 1) : r;
        p.save();
        // Smooth text is fine even on a keyed strip, because the letters blend with the filled
        // face and not with the key colour.
        p.setRenderHint(QPainter::TextAntialiasing, true);
        Text(p, text, label, ink, Scaled(12, scale), primary);
        p.restore();
    }
}

// Normal and disabled frames are left as they were, so in a keyed strip the key colour stays
// around the glyph.
void CaptionFace(QPainter& p, const QRect& r, int frame, bool danger) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (frame == kHover) p.fillRect(r, danger ? kDanger : QColor(74, 128, 182));
    if (frame == kPressed) p.fillRect(r, danger ? kDanger.darker(125) : QColor(20, 50, 86));
    if (frame == kFocus) {
        p.setPen(QPen(QColor(160, 196, 230), 1));
        // With its one-pixel pen this outline leaves one free pixel on each side of r.
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    p.restore();
}

QColor CaptionGlyph(int frame) {
    return frame == kDisabled ? QColor(120, 146, 174) : QColor(255, 255, 255);
}

}  // namespace skinart
