/*
 * Paints the skin's images in code and returns them as a list of entries with path, pixels and
 * flags. CSkinCatalog::Build calls the painting functions one after another and gives each result
 * to a Builder, which files it by path until Take moves the collection out at the end. The
 * painting functions build on the canvases, strips and palette of SkinArt: most bitmaps use opaque
 * or keyed images with hard edges, PNG images use alpha. Images needed at several DPI scales are
 * passed as a function of the scale and painted once for each variant. Pieces that meet on screen
 * repeat the same colours and line positions, so a change to one of them usually has to be made in
 * its neighbours too.
 */
#include "tools/skin_pack/SkinCatalog.h"

#include "tools/skin_pack/SkinArt.h"

#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

#include <algorithm>
#include <functional>
#include <map>

using namespace skinart;

namespace {

using Draw = std::function<QImage(double scale)>;

// Entries are keyed by path, so adding a path again replaces the earlier image without notice, and
// the result comes out in path order and not in the order of the calls.
class Builder {
public:
    void Add(const QString& path, QImage image, bool inPack = true, bool indexed = false) {
        // The image is taken by value and moved on, so a temporary passes through without a copy
        // of its pixels. The last field stays false here; AddLoose is the one that sets it.
        m_Entries[path] = CSkinCatalog::Entry{path, std::move(image), inPack, indexed, false};
    }
    // A file that the build places under the program's Res folder as it is.
    void AddLoose(const QString& path, QImage image) {
        // A loose file is neither in the pack nor indexed, which is why this method offers no
        // flags to choose.
        m_Entries[path] = CSkinCatalog::Entry{path, std::move(image), false, false, true};
    }
    // The plain name and its "_125", "_150" and "_200" variants.
    void AddDpi(const QString& path, const Draw& draw) {
        // The suffix goes in front of the extension: "Frame/FRAME_CLOSE.bmp" becomes
        // "Frame/FRAME_CLOSE_125.bmp". The path must have a dot, since without one both halves
        // would be the whole path.
        const int dot = path.lastIndexOf(u'.');
        // Every variant is painted afresh at its own scale rather than resized, so thin lines stay
        // sharp. The variants are added with Add's default flags, in the pack and not indexed.
        for (const auto& [suffix, scale] : CSkinCatalog::DpiVariants())
            Add(path.left(dot) + suffix + path.mid(dot), draw(scale));
    }
    // Empties the entries by moving them, so it may be called once and only after the last Add.
    std::vector<CSkinCatalog::Entry> Take() {
        std::vector<CSkinCatalog::Entry> out;
        for (auto& [path, entry] : m_Entries) out.push_back(std::move(entry));
        return out;
    }

private:
    std::map<QString, CSkinCatalog::Entry> m_Entries;
};

// ---- glyphs ---------------------------------------------------------------------------------

enum class Glyph { Minimize, Maximize, Restore, Close, Menu, Left, Right, Back, Forward, Refresh, Home, Stop };

// Glyph shapes are given in units of the 96 dpi drawing, measured from the centre of r and
// multiplied by s. Smooth drawing blends the edges, so callers pass false where the glyph touches
// the key colour.
void DrawGlyph(QPainter& p, const QRect& r, Glyph glyph, const QColor& ink, double s, bool smooth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, smooth);
    // The floating-point centre is the true middle. A frame 28 wide gives 14, where QRect::center
    // would round down to 13 and push the glyph to the left.
    const QPointF c = QRectF(r).center();
    const double u = s;  // one unit of the 96 dpi drawing
    QPen pen(ink, std::max(1.0, 1.5 * u), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Hard-edged lines need a whole pixel width, which replaces the fractional one set above.
    // Scales 1.0 and 1.25 give 1 pixel; 1.5 and 2.0 give 2 plus 1, so 3.
    if (!smooth) pen.setWidth(std::max(1, int(1.0 * u + 0.5)) + (u >= 1.5 ? 1 : 0));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Turns a box in glyph units into whole pixels, so that bars and frames have crisp edges. In
    // the first 28 by 24 frame at scale 1, R(-5, 3, 10, 2) becomes x 9, y 15, 10 wide, 2 high.
    auto R = [&](double x, double y, double w, double h) { return QRectF(c.x() + x * u, c.y() + y * u, w * u, h * u).toRect(); };
    switch (glyph) {
    case Glyph::Minimize:
        p.fillRect(R(-5, 3, 10, 2), ink);
        break;
    case Glyph::Maximize:
        p.drawRect(R(-5, -5, 10, 9));
        p.fillRect(R(-5, -5, 10, 2), ink);
        break;
    case Glyph::Restore:
        p.drawRect(R(-5, -2, 8, 7));
        p.fillRect(R(-5, -2, 8, 2), ink);
        // Of the rear window just the top and right sides are drawn, as the front one hides the
        // rest. The empty boxes serve to round the end points in the same way as the other parts.
        p.drawLine(R(-2, -5, 0, 0).topLeft(), R(5, -5, 0, 0).topLeft());
        p.drawLine(R(5, -5, 0, 0).topLeft(), R(5, 2, 0, 0).topLeft());
        break;
    case Glyph::Close: {
        // Half the width of the cross, which therefore spans 9 units.
        const double d = 4.5 * u;
        p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
        p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
        break;
    }
    case Glyph::Menu:
        // The bars start at -5, -1 and 3 and are 2 units high, which leaves gaps of 2 units.
        for (int i = -1; i <= 1; ++i) p.fillRect(R(-6, i * 4 - 1, 12, 2), ink);
        break;
    case Glyph::Left:
    case Glyph::Right: {
        // The sign mirrors one set of points for both directions. For Left the tip lies 3 units
        // left of the centre and the base 2 units right of it.
        const double dir = glyph == Glyph::Left ? -1 : 1;
        QPolygonF tri{QPointF(c.x() + dir * 3 * u, c.y()), QPointF(c.x() - dir * 2 * u, c.y() - 5 * u),
                      QPointF(c.x() - dir * 2 * u, c.y() + 5 * u)};
        // Without a pen the triangle is just its fill and does not grow by the line width.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(tri);
        break;
    }
    case Glyph::Back:
    case Glyph::Forward: {
        // Mirrored by sign like the triangles: a head 12 units high that ends in the tip, and a
        // shaft 5 units high behind it.
        const double dir = glyph == Glyph::Back ? -1 : 1;
        QPolygonF arrow{QPointF(c.x() + dir * 6 * u, c.y()), QPointF(c.x(), c.y() - 6 * u), QPointF(c.x(), c.y() - 2.5 * u),
                        QPointF(c.x() - dir * 6 * u, c.y() - 2.5 * u), QPointF(c.x() - dir * 6 * u, c.y() + 2.5 * u),
                        QPointF(c.x(), c.y() + 2.5 * u), QPointF(c.x(), c.y() + 6 * u)};
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(arrow);
        break;
    }
    case Glyph::Refresh: {
        const QRectF ring(c.x() - 5.5 * u, c.y() - 5.5 * u, 11 * u, 11 * u);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. This
        // one runs from 60 to 340 degrees and leaves an 80-degree gap on the right. Its start lies
        // about 2.75 units right of and 4.8 above the centre, where the arrow head covers it.
        p.drawArc(ring, 60 * 16, 280 * 16);
        QPolygonF head{QPointF(c.x() + 1 * u, c.y() - 8.5 * u), QPointF(c.x() + 6 * u, c.y() - 5.5 * u),
                       QPointF(c.x() + 1 * u, c.y() - 2.5 * u)};
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(head);
        break;
    }
    case Glyph::Home: {
        QPolygonF roof{QPointF(c.x() - 7 * u, c.y() - 0.5 * u), QPointF(c.x(), c.y() - 7 * u), QPointF(c.x() + 7 * u, c.y() - 0.5 * u)};
        // An open polyline, so no line closes the roof along its base.
        p.drawPolyline(roof);
        p.drawRect(R(-4.5, -1, 9, 7));
        // The door ends at 6 units below the centre, the same as the walls, so both stand on one
        // line.
        p.fillRect(R(-1.5, 2, 3, 4), ink);
        break;
    }
    case Glyph::Stop:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(R(-5, -5, 10, 10));
        p.setBrush(QColor(255, 255, 255));
        {
            // The cross is white whatever the ink is, and its arms stop at half the distance to
            // the edge of the square.
            QPen x(QColor(255, 255, 255), std::max(1.0, 1.5 * u));
            p.setPen(x);
            const double d = 2.5 * u;
            p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
            p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
        }
        break;
    }
    p.restore();
}

// Five-frame caption button for the dark header band.
QImage CaptionButton(int w, int h, Glyph glyph, bool danger, double s) {
    // The callback may capture by reference because Strip has finished with it when it returns. A
    // 28 by 24 button at scale 1.25 has frames of 35 by 30 and a strip 175 wide. The glyph is
    // drawn hard-edged, as it lies directly on the key colour in the normal and disabled frames.
    return Strip(Scaled(w, s), Scaled(h, s), 5, true, [&](QPainter& p, const QRect& r, int f) {
        CaptionFace(p, r, f, danger);
        DrawGlyph(p, r, glyph, CaptionGlyph(f), s, false);
    });
}

// Five-frame push button with a label.
QImage PushButton(int w, int h, const QString& label, bool primary, double s = 1.0) {
    // Frame size, corner radius and label all follow the scale. At 1.25 a 96 by 30 button has
    // frames of 120 by 38, since 37.5 rounds up, and its label grows from 12 to 15 pixels.
    return Strip(Scaled(w, s), Scaled(h, s), 5, true,
                 [&](QPainter& p, const QRect& r, int f) { PushFace(p, r, f, label, s, primary); });
}

// Five-frame tool button of the web bar: flat until hovered.
QImage ToolButton(int w, int h, Glyph glyph) {
    return Strip(w, h, 5, true, [&](QPainter& p, const QRect& r, int f) {
        // The gradient and the line below match HTML_BAR_BG.bmp in Build, so a flat button
        // disappears into the bar; keep the two alike. It also covers the whole frame, so the
        // glyph can be drawn smooth without mixing in the key colour.
        VGradient(p, r, QColor(246, 249, 252), QColor(226, 235, 244));
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kLine);
        if (f == kHover || f == kPressed) {
            p.setPen(kLine);
            p.setBrush(f == kPressed ? QColor(200, 218, 238) : kPaper);
            // In a frame 24 high the box ends on row 21, which leaves row 22 free above the
            // separator on row 23.
            p.drawRect(r.adjusted(1, 1, -2, -3));
        }
        const QColor ink = f == kDisabled ? QColor(176, 184, 194) : (f == kHover || f == kPressed ? kAccentDark : kNavy);
        // The pressed glyph moves one pixel right and down, as if it were pushed in.
        DrawGlyph(p, f == kPressed ? r.translated(1, 1) : r, glyph, ink, 1.0, true);
    });
}

// ---- the main frame ---------------------------------------------------------------------------

QImage HeaderPiece(int w, int h, bool left) {
    QImage image = AlphaCanvas(w, h);
    QPainter p(&image);
    HeaderBand(p, QRect(0, 0, w, h));
    // The grid of each end piece has faded to nothing on the side that faces the middle tile. That
    // tile has no grid, so a visible line at the joint would show as a seam.
    if (left)
        DraftGrid(p, QRect(0, 0, w, h), 10, 18, 0);
    else
        DraftGrid(p, QRect(0, 0, w, h), 10, 0, 14);
    // The header ends in a slim accent line.
    p.fillRect(QRect(0, h - 2, w, 2), kAccent);
    return image;
}

// Nearly all measures are fractions of the size, so one drawing serves for the small icons as well
// as for the large backgrounds.
QImage Logo(int size) {
    QImage image = AlphaCanvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of one pixel keeps the outline of the box inside the image.
    QRectF box(1, 1, size - 2, size - 2);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, QColor(96, 180, 236));
    g.setColorAt(1, QColor(28, 96, 160));
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(g);
    p.drawRoundedRect(box, size / 5.0, size / 5.0);
    // A ridge of rock over a base line: the mark of the hall.
    QPainterPath ridge;
    ridge.moveTo(size * 0.18, size * 0.72);
    ridge.lineTo(size * 0.40, size * 0.34);
    ridge.lineTo(size * 0.52, size * 0.52);
    ridge.lineTo(size * 0.64, size * 0.26);
    ridge.lineTo(size * 0.84, size * 0.72);
    // The stroke is a fourteenth of the size but not under 1.5 pixels: a 56-pixel logo gets 4,
    // while a 16-pixel one would get 1.14 and is raised to 1.5.
    p.setPen(QPen(Qt::white, std::max(1.5, size / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ridge);
    p.drawLine(QPointF(size * 0.16, size * 0.80), QPointF(size * 0.86, size * 0.80));
    return image;
}

// The six header tabs: an icon over a label, on the dark band.
void TabIcon(QPainter& p, int n, const QRectF& r) {
    // The icons have fixed pixel sizes around the centre of r and do not scale with it. Numbers
    // other than 1 to 5 end in the question mark.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    switch (n) {
    case 1: {  // home
        QPolygonF roof{QPointF(c.x() - 13, c.y() + 1), QPointF(c.x(), c.y() - 12), QPointF(c.x() + 13, c.y() + 1)};
        p.drawPolyline(roof);
        p.drawRect(QRectF(c.x() - 8, c.y() - 1, 16, 13));
        p.drawRect(QRectF(c.x() - 2.5, c.y() + 4, 5, 8));
        break;
    }
    case 2: {  // shop: a bag
        p.drawRoundedRect(QRectF(c.x() - 11, c.y() - 5, 22, 17), 2, 2);
        // The upper half of an ellipse. Its ends lie 6 pixels above the centre, about at the top
        // edge of the bag, so it reads as a handle.
        p.drawArc(QRectF(c.x() - 6, c.y() - 13, 12, 14), 0, 180 * 16);
        break;
    }
    case 3: {  // forum: two speech bubbles
        p.drawRoundedRect(QRectF(c.x() - 13, c.y() - 11, 18, 13), 3, 3);
        p.drawRoundedRect(QRectF(c.x() - 4, c.y() - 3, 17, 12), 3, 3);
        break;
    }
    case 4: {  // library: stacked books
        for (int i = 0; i < 3; ++i) p.drawRect(QRectF(c.x() - 12 + i * 8, c.y() - 11 + (i == 1 ? 3 : 0), 6, 22 - (i == 1 ? 3 : 0)));
        break;
    }
    case 5: {  // community: people
        p.drawEllipse(QPointF(c.x() - 6, c.y() - 6), 4, 4);
        p.drawEllipse(QPointF(c.x() + 6, c.y() - 6), 4, 4);
        // The shoulders are upper half circles, each centred under its head: the left box runs
        // from -13 to 1, so its middle is at -6.
        p.drawArc(QRectF(c.x() - 13, c.y() - 1, 14, 14), 0, 180 * 16);
        p.drawArc(QRectF(c.x() - 1, c.y() - 1, 14, 14), 0, 180 * 16);
        break;
    }
    default: {  // help
        p.drawEllipse(c, 12, 12);
        QFont f = UiFont(16, true);
        p.setFont(f);
        p.drawText(QRectF(c.x() - 12, c.y() - 12, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    p.restore();
}

QImage HeaderTab(int n, bool hover) {
    // The labels are in the order of TabIcon's cases and are read with n - 1, so n has to stay
    // within 1 to 6.
    static const char16_t* labels[] = {u"首页", u"商城", u"论坛", u"文库", u"社区", u"帮助"};
    QImage image = AlphaCanvas(67, 67);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (hover) {
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(QColor(255, 255, 255, 46));
        // The half-pixel offset centres the one-pixel outline on the outermost pixels. A box from
        // 0.5 to 66.5 fills the 67-pixel image exactly and is not blurred over two columns.
        p.drawRoundedRect(QRectF(0.5, 0.5, 66, 66), 6, 6);
    }
    TabIcon(p, n, QRectF(0, 4, 67, 40));
    Text(p, QRect(0, 44, 67, 18), QString::fromUtf16(labels[n - 1]), Qt::white, 13, hover);
    return image;
}

// Fills the square with the ring colour and then clears what has to be see-through. The margin
// around the window is half the difference of size and inner: 53 and 49 give 2 pixels, 57 and 49
// give 4.
QImage PhotoFrame(int size, int inner, const QColor& ring, int ringWidth) {
    QImage image = AlphaCanvas(size, size);
    QPainter p(&image);
    const int pad = (size - inner) / 2;
    p.fillRect(QRect(0, 0, size, size), ring);
    // Painting a transparent colour in the normal mode would change nothing. The clear mode sets
    // the pixels to transparent and so opens the window.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(QRect(pad, pad, inner, inner), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A ring thinner than the margin stays at the outer edge, and the space between it and the
    // window is cleared. With a margin of 4 a ring of 3 leaves a gap of one pixel; a ring of 4
    // leaves none and skips this step.
    if (ringWidth < pad) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // The gap is cleared as four strips: the upper and lower ones span the full width inside
        // the ring, the side ones just the height of the window.
        p.fillRect(QRect(ringWidth, ringWidth, size - 2 * ringWidth, pad - ringWidth), Qt::transparent);
        p.fillRect(QRect(ringWidth, size - pad, size - 2 * ringWidth, pad - ringWidth), Qt::transparent);
        p.fillRect(QRect(ringWidth, pad, pad - ringWidth, inner), Qt::transparent);
        p.fillRect(QRect(size - pad, pad, pad - ringWidth, inner), Qt::transparent);
    }
    return image;
}

// ---- dialogs ----------------------------------------------------------------------------------

// A dialog body: dark title band of bandHeight with the title, light body, fine border.
void DialogBody(QPainter& p, const QRect& r, int bandHeight, const QString& title, int titleX, int titlePx) {
    // The parts are laid over one another from the body up, so their order matters. Callers that
    // add their own areas start at bandHeight + 1, below the accent line.
    p.fillRect(r, kBack);
    HeaderBand(p, QRect(r.left(), r.top(), r.width(), bandHeight));
    // The grid covers the left half and has faded out where it stops, so no edge shows in the
    // middle of the band.
    DraftGrid(p, QRect(r.left(), r.top(), r.width() / 2, bandHeight), 10, 16, 0);
    p.fillRect(QRect(r.left(), r.top() + bandHeight, r.width(), 1), kAccent);
    if (!title.isEmpty())
        Text(p, QRect(r.left() + titleX, r.top(), r.width() - titleX, bandHeight), title, Qt::white, titlePx, true,
             Qt::AlignLeft | Qt::AlignVCenter);
    // The border comes last because the band, the accent line and the body all run to the outer
    // edge and would cover it.
    p.setPen(kHeaderBottom);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Rounded corners of radius 4 cut out in the key colour.
void KeyCorners(QImage& image, int radius) {
    // Works directly on the pixels, so any painter on the image has to be finished first. The
    // image must be opaque, as the key colour marks the parts to leave out.
    const int w = image.width(), h = image.height();
    for (int y = 0; y < radius; ++y) {
        for (int x = 0; x < radius; ++x) {
            const int dx = radius - x, dy = radius - y;
            // A pixel is cut if it lies outside the circle around the corner's inner point. With
            // radius 4 the rows lose 4, 2, 1 and 1 pixels: at x 2, y 0 the sum is 4 + 16 = 20,
            // over 16, while at x 2, y 1 it is 4 + 9 = 13 and the pixel stays.
            if (dx * dx + dy * dy > radius * radius) {
                image.setPixel(x, y, kKey.rgb());
                // The result for the top left corner is mirrored to the other three, so the curve
                // is worked out once.
                image.setPixel(w - 1 - x, y, kKey.rgb());
                image.setPixel(x, h - 1 - y, kKey.rgb());
                image.setPixel(w - 1 - x, h - 1 - y, kKey.rgb());
            }
        }
    }
}

// flatBody: a body of one colour, for the 8-bit bitmap, whose palette cannot hold a soft gradient.
QImage LargeBackground(int w, int h, int band, const QString& title, const QString& subtitle, bool flatBody = false) {
    // The new image is not filled first; one of the two body fills below covers every pixel.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (flatBody)
        p.fillRect(QRect(0, 0, w, h), kBack);
    else
        VGradient(p, QRect(0, 0, w, h), QColor(236, 243, 249), kBack);
    HeaderBand(p, QRect(0, 0, w, band));
    DraftGrid(p, QRect(0, 0, w, band), 20, 22, 4);
    p.fillRect(QRect(0, band, w, 3), kAccent);
    // The contents of the band are derived from its height in whole numbers. A band of 260 gives a
    // logo of 86 at x 65, y 87, text from x 183, a title of 52 pixels and a subtitle of 28.
    const int logo = band / 3;
    p.drawImage(QPoint(band / 4, (band - logo) / 2), Logo(logo));
    // The title sits on the bottom of its box and the subtitle hangs from the top of the next one,
    // so the gap between them does not depend on the font. For a band of 260 the boxes meet it at
    // rows 143 and 156. The boxes are as wide as the image and run past its right edge, which has
    // no effect on left-aligned text.
    Text(p, QRect(band / 4 + logo + band / 8, 0, w, band * 11 / 20), title, Qt::white, band / 5, true,
         Qt::AlignLeft | Qt::AlignBottom);
    Text(p, QRect(band / 4 + logo + band / 8, band * 12 / 20, w, band / 4), subtitle, QColor(190, 214, 238), band / 9,
         false, Qt::AlignLeft | Qt::AlignTop);
    // A faint section rule near the bottom, where the buttons sit.
    p.fillRect(QRect(w / 24, h - h / 7, w - w / 12, 2), kBorder);
    return image;
}

// ---- the service tree -------------------------------------------------------------------------

QImage TreeRow(int w, int h, const QColor& top, const QColor& bottom, const QColor& mark) {
    QImage image = KeyCanvas(w, h);
    QPainter p(&image);
    // The gradient covers the canvas completely, so no key colour remains in a row.
    VGradient(p, QRect(0, 0, w, h), top, bottom);
    p.fillRect(QRect(0, h - 1, w, 1), kBorder);
    // The mark is painted after the bottom line and therefore runs through the full height of the
    // row.
    p.fillRect(QRect(0, 0, 3, h), mark);
    return image;
}

QImage Station() {
    QImage image = KeyCanvas(18, 18);
    QPainter p(&image);
    p.setPen(kNavy);
    p.setBrush(kAccent);
    // With its pen this box is 16 by 11 pixels. The screen painted next leaves one pixel of the
    // accent colour visible inside the outline.
    p.drawRect(1, 2, 15, 10);
    p.fillRect(QRect(3, 4, 12, 7), QColor(210, 232, 250));
    p.fillRect(QRect(5, 6, 5, 1), kAccentDark);
    p.fillRect(QRect(5, 8, 8, 1), kAccentDark);
    p.fillRect(QRect(7, 13, 4, 2), kNavy);
    p.fillRect(QRect(4, 15, 10, 2), kNavy);
    return image;
}

// ---- program bitmaps ----------------------------------------------------------------------

QImage Spinner() {
    // Eight dots stand still on a circle, and each frame moves the dark head on by one dot, so
    // after the eighth frame the first follows without a jump.
    return Strip(32, 32, 8, true, [](QPainter& p, const QRect& r, int f) {
        p.setRenderHint(QPainter::Antialiasing, false);
        const QPointF c = QRectF(r).center();
        for (int i = 0; i < 8; ++i) {
            // Taking off 90 degrees puts dot 0 at the top. As y grows downwards, rising angles run
            // clockwise.
            const double a = (i * 45.0 - 90.0) * 3.14159265358979 / 180.0;
            // Counts the frames since the head stood on dot i. Adding 8 keeps the remainder from
            // going negative: in frame 0, dot 7 gives 1. In frame 2, dot 2 is the head, dots 1 and
            // 0 form the tail, and dot 7 with age 3 is already pale.
            const int age = (f - i + 8) % 8;  // 0: the head of the turn
            const QColor dot = age == 0 ? kAccentDark : (age < 3 ? kAccent : kBorder);
            const int radius = age == 0 ? 4 : 3;
            // The circle of 10.5 plus the largest dot radius of 4 makes 14.5, which stays within
            // the 16 pixels from the centre to the edge of the frame.
            const QPointF at(c.x() + 10.5 * std::cos(a), c.y() + 10.5 * std::sin(a));
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(at, radius, radius);
        }
    });
}

QImage TreeImages() {
    return Strip(18, 18, 3, true, [](QPainter& p, const QRect& r, int f) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // The frames lie side by side, so x needs the offset of the frame while y can be used as
        // it is.
        const int x = r.left();
        if (f == 0) {  // a program window with a tool
            p.setPen(kNavy);
            p.setBrush(kPaper);
            p.drawRect(x + 1, 2, 14, 12);
            // Starts one pixel inside the outline and is 13 wide, so the frame of the window stays
            // visible around the title bar.
            p.fillRect(QRect(x + 2, 3, 13, 3), kAccent);
            p.setPen(QPen(kAccentDark, 2));
            p.drawLine(x + 6, 12, x + 12, 7);
            p.fillRect(QRect(x + 11, 6, 3, 3), kNavy);
        } else if (f == 1) {  // an install arrow into a tray
            p.fillRect(QRect(x + 7, 2, 4, 7), QColor(48, 150, 72));
            QPolygon head{QPoint(x + 4, 9), QPoint(x + 14, 9), QPoint(x + 9, 14)};
            p.setPen(Qt::NoPen);
            // Arrow head and shaft have the same colour, and the missing pen keeps an outline from
            // separating them.
            p.setBrush(QColor(48, 150, 72));
            p.drawPolygon(head);
            p.fillRect(QRect(x + 2, 15, 14, 2), kNavy);
        } else {  // a web globe
            p.setPen(kAccentDark);
            p.setBrush(QColor(200, 228, 250));
            p.drawEllipse(x + 2, 2, 13, 13);
            p.drawLine(x + 2, 8, x + 15, 8);
            p.drawLine(x + 8, 2, x + 8, 15);
            // With the brush still on, the narrow ellipse would paint over the two lines that were
            // just drawn.
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(x + 5, 2, 7, 13);
        }
    });
}

QImage ExpandGlyph(bool plus) {
    // The odd size gives the box a true middle row and column, number 5, so the bars from 2 to 8
    // are symmetrical. Both variants share box and minus bar, so nothing shifts when one replaces
    // the other.
    QImage image = KeyCanvas(11, 11);
    QPainter p(&image);
    p.setPen(QColor(150, 158, 168));
    p.setBrush(kPaper);
    p.drawRect(0, 0, 10, 10);
    p.fillRect(QRect(2, 5, 7, 1), kNavy);
    if (plus) p.fillRect(QRect(5, 2, 1, 7), kNavy);
    return image;
}

QImage HandCursor() {
    QImage image = AlphaCanvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    // The outline is one closed path that begins and ends at the tip of the index finger, so it
    // can be filled and stroked in one go.
    hand.moveTo(7, 1.5);
    hand.cubicTo(9, 1.5, 10, 2.5, 10, 4.5);
    hand.lineTo(10, 11);
    hand.cubicTo(11.5, 10, 14, 10, 14.5, 12);
    hand.cubicTo(16, 11, 18.5, 11.5, 18.5, 13.5);
    hand.cubicTo(20, 12.5, 22.5, 13.5, 22.5, 15.5);
    hand.lineTo(22.5, 22);
    hand.cubicTo(22.5, 26, 20, 29, 16, 29);
    hand.lineTo(12, 29);
    hand.cubicTo(9, 29, 7.5, 27, 6, 25);
    hand.lineTo(1.5, 18.5);
    hand.cubicTo(0.5, 17, 1.5, 15, 3.5, 15.5);
    hand.lineTo(4, 16);
    hand.lineTo(4, 4.5);
    hand.cubicTo(4, 2.5, 5, 1.5, 7, 1.5);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.setPen(QPen(Qt::black, 0.9));
    // These lines start where the curves of two fingers meet and separate the folded fingers.
    p.drawLine(QPointF(14.5, 12), QPointF(14.5, 18));
    p.drawLine(QPointF(18.5, 13.5), QPointF(18.5, 18));
    // The painter is finished before the image is changed in another way.
    p.end();
    // The click point travels as text inside the image. It lies just under the fingertip, whose
    // outline begins at 7, 1.5, so it has to move along if the hand is shifted.
    image.setText(QStringLiteral("HotSpot"), QStringLiteral("7,2"));
    return image;
}

QImage AppIcon(int size) {
    QImage image = Logo(size);
    return image;
}

// ---- skinned dialog frame -------------------------------------------------------------------

// The frame of skinned dialogs: a title band of kFrameBand pixels with rounded top corners, thin
// side and bottom edges; corners are drawn in their own size, edges stretched.
constexpr int kFrameBand = 34;
// Width of the two top corner pieces. It is well above the 4 pixels that are cut, so the rounding
// lies wholly in the corner piece.
constexpr int kFrameCorner = 40;
// Thickness of the side and bottom edges. The bottom corners are three times as wide as this, so 9
// by 3 pixels.
constexpr int kFrameEdge = 3;

// The flags tell which end of the piece is an outer side of the dialog. With neither set the
// result is the plain middle piece, without side lines or cut corners.
QImage FrameTop(int width, bool left, bool right) {
    QImage image(width, kFrameBand, QImage::Format_RGB32);
    QPainter p(&image);
    HeaderBand(p, image.rect());
    p.fillRect(QRect(0, kFrameBand - 1, width, 1), kAccent);
    if (left) p.fillRect(QRect(0, 0, 1, kFrameBand), kHeaderBottom);
    if (right) p.fillRect(QRect(width - 1, 0, 1, kFrameBand), kHeaderBottom);
    // The painter must be done before the pixels are copied and edited below.
    p.end();
    if (left || right) {
        // Only the outer corner of a corner piece is cut round.
        QImage cut = image.copy();
        // KeyCorners cuts all four corners, so it works on a copy, and the loops below bring the
        // unwanted cuts back from the untouched image. The number 4 in those loops must equal this
        // radius.
        KeyCorners(cut, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // For a left piece this keeps the cut on the left and undoes the one on the right;
                // for a right piece it is the reverse.
                if (!left) cut.setPixel(x, y, image.pixel(x, y));
                if (!right) cut.setPixel(width - 1 - x, y, image.pixel(width - 1 - x, y));
            }
        }
        // The lower corners meet the sides of the dialog and have to be square, so rows 30 to 33
        // are restored over the full width.
        for (int y = kFrameBand - 4; y < kFrameBand; ++y) {
            for (int x = 0; x < width; ++x) cut.setPixel(x, y, image.pixel(x, y));
        }
        return cut;
    }
    return image;
}

// A side or bottom edge: the outer line dark, then the body's colour.
QImage FrameEdge(int width, int height, bool vertical, bool outerFirst) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kBack);
    QPainter p(&image);
    const QRect outer = vertical ? QRect(outerFirst ? 0 : width - 1, 0, 1, height)
                                 : QRect(0, outerFirst ? 0 : height - 1, width, 1);
    p.fillRect(outer, kHeaderBottom);
    return image;
}

// The bottom corners: the bottom edge with the side's outer line.
QImage FrameBottomCorner(bool left) {
    // Starts from a bottom edge, whose dark line is on the last row, and adds the dark column at
    // its outer end, so the two lines meet in the corner.
    QImage image = FrameEdge(kFrameEdge * 3, kFrameEdge, false, false);
    QPainter p(&image);
    p.fillRect(QRect(left ? 0 : image.width() - 1, 0, 1, kFrameEdge), kHeaderBottom);
    return image;
}

QImage FrameTitle() {
    // The logo leaves 2 transparent pixels on either side.
    QImage image = AlphaCanvas(24, 20);
    QPainter p(&image);
    p.drawImage(QPoint(2, 0), Logo(20));
    return image;
}

// The information sign of the hall's small dialogs: a blue disc with a white "i".
QImage InformationIcon(int size) {
    QImage image = AlphaCanvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1, 1, size - 2, size - 2);
    // The brightest point is moved up and to the left by a sixth of the size, which makes the disc
    // look lit from there. At 32 pixels it lies near 10.7 instead of 16.
    QRadialGradient g(disc.center() - QPointF(size / 6.0, size / 6.0), size * 0.7);
    g.setColorAt(0, QColor(120, 196, 245));
    g.setColorAt(1, kAccentDark);
    p.setPen(QPen(QColor(20, 82, 140), 1));
    p.setBrush(g);
    p.drawEllipse(disc);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The letter is laid out for 32 pixels and scaled from there: the dot is centred on row 9 and
    // the stem runs from 13.5 to 25.5.
    const double s = size / 32.0;
    p.drawEllipse(QPointF(size / 2.0, 9 * s), 2.6 * s, 2.6 * s);
    p.drawRoundedRect(QRectF(size / 2.0 - 2.4 * s, 13.5 * s, 4.8 * s, 12 * s), 1.2 * s, 1.2 * s);
    return image;
}

}  // namespace

// The list is created on the first call and kept for the life of the program, so the returned
// reference stays valid. AddDpi goes through it to make the files, so a new pair here adds a
// variant to each of its images.
const std::vector<std::pair<QString, double>>& CSkinCatalog::DpiVariants() {
    static const std::vector<std::pair<QString, double>> variants{
        {QString(), 1.0}, {QStringLiteral("_125"), 1.25}, {QStringLiteral("_150"), 1.5}, {QStringLiteral("_200"), 2.0}};
    return variants;
}

// Goes through the skin group by group. Helper lambdas serve for pieces that differ just in side
// or size, and the bare blocks keep short-lived images and painters apart. Painters are ended
// before their image is copied into the builder.
std::vector<CSkinCatalog::Entry> CSkinCatalog::Build() {
    Builder b;
    const QString F = QStringLiteral("Frame/");

    // Main frame header and edges (header 100 high, side borders 9 wide, bottom band 40 high).
    b.Add(F + "FRAME_BG_TOPL.png", HeaderPiece(290, 100, true));
    {
        // The tile between the two header pieces repeats their band and their accent line on rows
        // 98 and 99, so the three join without a step.
        QImage top = KeyCanvas(8, 100);
        QPainter p(&top);
        HeaderBand(p, QRect(0, 0, 8, 100));
        p.fillRect(QRect(0, 98, 8, 2), kAccent);
        p.end();
        b.Add(F + "FRAME_BG_TOPM.bmp", top);
    }
    b.Add(F + "FRAME_BG_TOPR.png", HeaderPiece(260, 100, false));
    // Makes one side border: the dark line on the outer side, the lighter one towards the content.
    // The cap is the upper part, the other form the piece below it.
    auto edge = [](int w, int h, bool left, bool cap) {
        QImage image = cap ? AlphaCanvas(w, h) : KeyCanvas(w, h);
        QPainter p(&image);
        p.fillRect(QRect(0, 0, w, h), kBorder);
        p.fillRect(QRect(left ? 0 : w - 1, 0, 1, h), kHeaderBottom);
        p.fillRect(QRect(left ? w - 1 : 0, 0, 1, h), kLine);
        if (cap) {
            // The cap starts tinted with the accent colour of the header and loses the tint
            // towards its lower end, where it matches the plain border that follows.
            QLinearGradient g(0, 0, 0, h);
            g.setColorAt(0, QColor(60, 149, 213, 140));
            g.setColorAt(1, QColor(60, 149, 213, 0));
            // Leaves out the outermost column on either side, so the dark outline is not tinted.
            p.fillRect(QRect(left ? 1 : 0, 0, w - 1, h), g);
        }
        return image;
    };
    b.Add(F + "FRAME_BG_ML_TOP.png", edge(9, 30, true, true));
    b.Add(F + "FRAME_BG_MR_TOP.png", edge(9, 30, false, true));
    b.Add(F + "FRAME_BG_MIDDLEL.bmp", edge(9, 8, true, false));
    b.Add(F + "FRAME_BG_MIDDLER.bmp", edge(9, 8, false, false));
    // The three bottom pieces share gradient and closing line, and just the corners get an outline
    // at their outer side, so the middle one can be repeated without vertical marks.
    auto bottom = [](int w, bool left, bool right, bool png) {
        QImage image = png ? AlphaCanvas(w, 40) : KeyCanvas(w, 40);
        QPainter p(&image);
        VGradient(p, QRect(0, 0, w, 40), kBorder, QColor(176, 196, 222));
        p.fillRect(QRect(0, 39, w, 1), kHeaderBottom);
        if (left) p.fillRect(QRect(0, 0, 1, 40), kHeaderBottom);
        if (right) p.fillRect(QRect(w - 1, 0, 1, 40), kHeaderBottom);
        return image;
    };
    b.Add(F + "FRAME_BG_BOTTOML.png", bottom(20, true, false, true));
    b.Add(F + "FRAME_BG_BOTTOMM.bmp", bottom(8, false, false, false));
    b.Add(F + "FRAME_BG_BOTTOMR.png", bottom(20, false, true, true));
    b.Add(F + "SKIN_WND_LEFT.png", Logo(28));
    {
        QImage split = AlphaCanvas(2, 100);
        QPainter p(&split);
        // A light column beside a dark one looks like an engraved groove. Both are strongest
        // halfway and fade out at rows 14 and 92, so the separator has no hard ends.
        QLinearGradient g(0, 14, 0, 92);
        g.setColorAt(0, QColor(255, 255, 255, 0));
        g.setColorAt(0.5, QColor(255, 255, 255, 90));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRect(0, 14, 1, 78), g);
        QLinearGradient d(0, 14, 0, 92);
        d.setColorAt(0, QColor(0, 0, 0, 0));
        d.setColorAt(0.5, QColor(0, 0, 0, 60));
        d.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRect(1, 14, 1, 78), d);
        p.end();
        b.Add(F + "TopBtnSpliter.png", split);
    }
    for (int n = 1; n <= 6; ++n) {
        b.Add(F + QStringLiteral("FRAME_BT_BUTTON_%1.png").arg(n), HeaderTab(n, false));
        // The hover image has a 1 after the tab number, as in FRAME_BT_BUTTON_11.png for the first
        // tab. That digit is appended separately because "%11" would be read as place marker 11:
        // the name would come out as the normal image's and replace it in the builder.
        b.Add(F + QStringLiteral("FRAME_BT_BUTTON_%1").arg(n) + QStringLiteral("1.png"), HeaderTab(n, true));
    }
    b.Add(F + "header_photo.png", PhotoFrame(53, 49, QColor(255, 255, 255, 210), 2));
    b.Add(F + "header_photo_hov.png", PhotoFrame(53, 49, QColor(255, 196, 64), 2));
    b.Add(F + "ImageLeftArrowBtn.bmp", Strip(16, 18, 5, true, [](QPainter& p, const QRect& r, int f) {
        PushFace(p, r, f, QString(), 1.0, false);
        // At 0.8 units the triangle is 4 by 8 pixels, which leaves room inside the 16 by 18 face.
        DrawGlyph(p, r, Glyph::Left, f == kDisabled ? kGrey : kNavy, 0.8, false);
    }));
    b.Add(F + "ImageRightArrowBtn.bmp", Strip(16, 18, 5, true, [](QPainter& p, const QRect& r, int f) {
        PushFace(p, r, f, QString(), 1.0, false);
        DrawGlyph(p, r, Glyph::Right, f == kDisabled ? kGrey : kNavy, 0.8, false);
    }));
    b.Add(F + "btnAbout.bmp", CaptionButton(28, 24, Glyph::Menu, false, 1.0));
    b.Add(F + "FRAME_MIN.bmp", CaptionButton(28, 24, Glyph::Minimize, false, 1.0));
    b.Add(F + "FRAME_MAX.bmp", CaptionButton(28, 24, Glyph::Maximize, false, 1.0));
    b.Add(F + "FRAME_RESORE.bmp", CaptionButton(28, 24, Glyph::Restore, false, 1.0));
    // The danger flag turns the hover and pressed backgrounds red for closing.
    b.AddDpi(F + "FRAME_CLOSE.bmp", [](double s) { return CaptionButton(28, 24, Glyph::Close, true, s); });

    // Plaza view and tab strip.
    {
        QImage bar = KeyCanvas(120, 31);
        QPainter p(&bar);
        VGradient(p, QRect(0, 0, 120, 31), QColor(248, 251, 254), QColor(222, 233, 244));
        p.fillRect(QRect(0, 30, 120, 1), kLine);
        p.fillRect(QRect(8, 10, 3, 13), kAccent);
        p.end();
        b.Add(F + "FRAME_BG_TREE_TOPBAR.bmp", bar);
        QImage end = KeyCanvas(10, 31);
        QPainter q(&end);
        VGradient(q, QRect(0, 0, 10, 31), QColor(236, 243, 250), QColor(214, 227, 241));
        q.fillRect(QRect(0, 0, 1, 31), kLine);
        q.fillRect(QRect(0, 30, 10, 1), kLine);
        q.end();
        b.Add(F + "FRAME_BG_TREE_TOPBAR_L.bmp", end);
        QImage tabbar = KeyCanvas(8, 31);
        // The tab bar and the end piece above use the same gradient and the same line on row 30,
        // so they pass into each other; change them together.
        QPainter t(&tabbar);
        VGradient(t, QRect(0, 0, 8, 31), QColor(236, 243, 250), QColor(214, 227, 241));
        t.fillRect(QRect(0, 30, 8, 1), kLine);
        t.end();
        b.Add(F + "FRAME_BG_TABBAR.bmp", tabbar);
    }
    // The pressed frame has a white face that runs to the lower edge and an accent strip at the
    // top. At most one of the conditions below applies to a frame; normal and focus keep the
    // initial colours.
    b.Add(F + "TABLE_BG.bmp", Strip(108, 25, 5, true, [](QPainter& p, const QRect& r, int f) {
        QColor top = QColor(238, 244, 250), bottom = QColor(218, 230, 243), edge = kLine;
        if (f == kPressed) top = kPaper, bottom = kPaper, edge = kAccent;
        if (f == kHover) top = kPaper, bottom = QColor(230, 241, 252), edge = kAccent;
        if (f == kDisabled) top = bottom = kDisabledFace, edge = QColor(200, 204, 210);
        const QRect tab = r.adjusted(0, 0, -1, 0);
        QLinearGradient g(tab.topLeft(), tab.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        QPainterPath path;
        // The path begins and ends one pixel below the frame and stays open, so the tab gets no
        // line at its foot. The brush fills the shape all the same.
        path.moveTo(tab.left(), tab.bottom() + 1);
        path.lineTo(tab.left(), tab.top() + 4);
        path.quadTo(tab.left(), tab.top(), tab.left() + 4, tab.top());
        path.lineTo(tab.right() - 4, tab.top());
        path.quadTo(tab.right(), tab.top(), tab.right(), tab.top() + 4);
        path.lineTo(tab.right(), tab.bottom() + 1);
        p.setPen(QPen(edge, 1));
        p.setBrush(g);
        p.drawPath(path);
        // Drawn after the outline, which would otherwise cut through the strip.
        if (f == kPressed) p.fillRect(QRect(tab.left() + 1, tab.top() + 1, tab.width() - 1, 2), kAccent);
        if (f == kFocus) {
            p.setPen(QPen(kAccent, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(tab.adjusted(3, 3, -3, -3));
        }
    }));
    // This strip has two frames and not the five button states, so frame 1 here is the highlighted
    // cross and not kPressed. It uses alpha and smooth edges, which the round disc needs.
    b.Add(F + "tab_close03.png", Strip(14, 14, 2, false, [](QPainter& p, const QRect& r, int f) {
        if (f == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(kDanger);
            p.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        QPen pen(f == 1 ? QColor(255, 255, 255) : kGrey, 1.6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const QPointF c = QRectF(r).center();
        p.drawLine(QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() + 3, c.y() + 3));
        p.drawLine(QPointF(c.x() - 3, c.y() + 3), QPointF(c.x() + 3, c.y() - 3));
    }));
    {
        QImage bar = KeyCanvas(8, 24);
        QPainter p(&bar);
        VGradient(p, QRect(0, 0, 8, 24), QColor(246, 249, 252), QColor(226, 235, 244));
        p.fillRect(QRect(0, 23, 8, 1), kLine);
        p.end();
        b.Add(F + "HTML_BAR_BG.bmp", bar);
    }
    b.Add(F + "BT_WEB_BEFORE.bmp", ToolButton(28, 24, Glyph::Back));
    b.Add(F + "BT_WEB_NEXT.bmp", ToolButton(28, 24, Glyph::Forward));
    b.Add(F + "BT_WEB_BRUSH.bmp", ToolButton(28, 24, Glyph::Refresh));
    b.Add(F + "BT_WEB_HOME.bmp", ToolButton(28, 24, Glyph::Home));
    b.Add(F + "BT_WEB_STOP.bmp", ToolButton(28, 24, Glyph::Stop));

    // Service tree.
    b.Add(F + "GameStation.bmp", Station());
    b.Add(F + "TreeItemBG.bmp", TreeRow(200, 26, QColor(250, 252, 254), QColor(234, 241, 248), kBorder));
    b.Add(F + "TreeItemExpand.bmp", TreeRow(200, 26, QColor(232, 242, 251), QColor(212, 229, 246), kAccent));

    // Login dialog, client update dialog.
    b.AddDpi(F + "btLogonClose.bmp", [](double s) { return CaptionButton(32, 24, Glyph::Close, true, s); });
    b.Add(F + "btnUpdateDlgClose.bmp", CaptionButton(28, 24, Glyph::Close, true, 1.0));
    b.AddDpi(F + "btnUpdateDlgOK.bmp", [](double s) { return PushButton(96, 30, QString::fromUtf16(u"立即更新"), true, s); });
    b.AddDpi(F + "btnUpdateDlgCancel.bmp",
             [](double s) { return PushButton(96, 30, QString::fromUtf16(u"暂不更新"), false, s); });

    // About box: 340 x 230 with rounded, key-coloured corners.
    {
        // No key fill is needed at the start: the dialog body covers everything, and the key
        // colour is put into the corners at the end.
        QImage about(340, 230, QImage::Format_RGB32);
        QPainter p(&about);
        p.setRenderHint(QPainter::Antialiasing);
        DialogBody(p, QRect(0, 0, 340, 230), 28, QString::fromUtf16(u"关于我们"), 12, 13);
        // The body in the colour the box gives its link's background (0xF4EFEC), so the link
        // lies on it without a box of its own.
        p.fillRect(QRect(1, 29, 338, 200), QColor(236, 239, 244));
        p.drawImage(QPoint(30, 54), Logo(56));
        Text(p, QRect(100, 52, 230, 34), QString::fromUtf16(u"栖岩大厅"), kNavy, 26, true, Qt::AlignLeft | Qt::AlignVCenter);
        Text(p, QRect(100, 88, 230, 20), QString::fromUtf16(u"工程设计应用平台客户端"), QColor(70, 92, 124), 13, false,
             Qt::AlignLeft | Qt::AlignVCenter);
        p.fillRect(QRect(30, 128, 280, 1), kBorder);
        // Right-aligned, so the text ends at x 186 whatever width the font gives it, and the rest
        // of the row stays free.
        Text(p, QRect(30, 143, 156, 16), QString::fromUtf16(u"当前版本："), QColor(91, 94, 99), 12, true,
             Qt::AlignRight | Qt::AlignVCenter);
        Text(p, QRect(30, 172, 280, 16), QString::fromUtf16(u"版权所有 保留一切权利"), QColor(120, 128, 138), 12, false,
             Qt::AlignLeft | Qt::AlignVCenter);
        p.end();
        // Cutting comes after all painting, because it has to remove the corners of the border as
        // well and writes to the pixels without the painter.
        KeyCorners(about, 5);
        b.Add(F + "ABOUT_DLG_BG.bmp", about);
    }

    // Profile dialog, page bar, face picker.
    b.AddDpi(F + "person_big_bg.png", [](double s) {
        // The canvas is given in real pixels, so 600 by 430 becomes 750 by 538 at scale 1.25.
        QImage image = AlphaCanvas(Scaled(600, s), Scaled(430, s));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // From here on all coordinates are those of the 96 dpi layout, and the painter enlarges
        // lines and text along with them. A size passed through Scaled below this line would be
        // enlarged twice.
        p.scale(s, s);
        DialogBody(p, QRect(0, 0, 600, 430), 33, QString::fromUtf16(u"用户设置"), 14, 14);
        p.fillRect(QRect(142, 34, 453, 358), kPaper);
        p.fillRect(QRect(141, 34, 1, 358), kBorder);
        p.setPen(kLine);
        p.setBrush(kPaper);
        // With the pen this frame covers 56 by 56 pixels.
        p.drawRect(QRect(35, 48, 55, 55));
        p.fillRect(QRect(1, 392, 598, 1), kBorder);
        return image;
    });
    b.Add(F + "person_button.bmp", PushButton(80, 28, QString::fromUtf16(u"确定"), true));
    b.Add(F + "person_button02.bmp", PushButton(80, 28, QString::fromUtf16(u"取消"), false));
    b.AddDpi(F + "btn_SetFacekit.bmp", [](double s) { return PushButton(72, 24, QString::fromUtf16(u"更换头像"), false, s); });
    b.AddDpi(F + "COLLOCATE_BAR_BT.png", [](double s) {
        static const char16_t* labels[] = {u"个人资料", u"用户权限"};
        QImage image = AlphaCanvas(Scaled(330, s), Scaled(48, s));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(s, s);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                // One row for each label and one column for each look: plain text on a transparent
                // ground, white bold text on the accent colour, and dark text in a pale outlined
                // box. Each cell is 110 by 24, and the face inside it is smaller, so neighbouring
                // cells do not touch.
                const QRect cell(col * 110, row * 24, 110, 24);
                const QRect face = cell.adjusted(2, 1, -2, -1);
                QColor ink = kNavy;
                if (col == 1) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(kAccent);
                    p.drawRoundedRect(face, 3, 3);
                    ink = kPaper;
                } else if (col == 2) {
                    p.setPen(QPen(kAccent, 1));
                    p.setBrush(QColor(232, 242, 252));
                    p.drawRoundedRect(QRectF(face).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
                }
                Text(p, face, QString::fromUtf16(labels[row]), ink, 12, col == 1);
            }
        }
        return image;
    });
    {
        QImage image = AlphaCanvas(445, 370);
        QPainter p(&image);
        DialogBody(p, QRect(0, 0, 445, 370), 32, QString(), 0, 0);
        for (int i = 0; i < 25; ++i) {
            static const int rows[] = {75, 129, 197, 251};
            // Seven cells to a row, 54 pixels apart, so the last of the 25 stands alone with three
            // others in the fourth row: i 24 gives row 3, column 3, which is x 198, y 251. The
            // third row starts 68 pixels below the second instead of 54, which sets the lower two
            // rows apart.
            const QRect cell(36 + 54 * (i % 7), rows[i / 7], 49, 49);
            // The square is one pixel larger on each side than its 49-pixel cell, so a picture of
            // that size leaves a thin rim.
            p.fillRect(cell.adjusted(-1, -1, 1, 1), kBorder);
        }
        p.fillRect(QRect(1, 312, 443, 1), kBorder);
        b.Add(F + "person_set_face.png", image);
    }
    b.Add(F + "photo_hover.png", PhotoFrame(57, 49, QColor(96, 172, 228), 3));
    b.Add(F + "photo_show.png", PhotoFrame(57, 49, QColor(240, 150, 30), 4));
    b.Add(F + "btnOk.bmp", PushButton(80, 28, QString::fromUtf16(u"确定"), true));
    b.Add(F + "btnCancel.bmp", PushButton(80, 28, QString::fromUtf16(u"取消"), false));

    // Download list: rows of 490 x 30, a 140 x 12 progress bar.
    {
        QImage bg = AlphaCanvas(504, 205);
        QPainter p(&bg);
        DialogBody(p, QRect(0, 0, 504, 205), 30, QString::fromUtf16(u"应用下载"), 12, 13);
        p.fillRect(QRect(1, 155, 502, 1), kBorder);
        p.end();
        b.Add(F + "DlgDownloadBg.png", bg);
        // The image stacks five bands of 30 rows: the column header and below it four row
        // backgrounds, at y 30, 60, 90 and 120.
        QImage item = KeyCanvas(490, 150);
        QPainter q(&item);
        VGradient(q, QRect(0, 0, 490, 30), QColor(236, 243, 250), QColor(214, 227, 241));
        q.fillRect(QRect(0, 0, 490, 1), kLine);
        q.fillRect(QRect(0, 29, 490, 1), kLine);
        static const struct { int x, w; const char16_t* text; } columns[] = {
            {0, 84, u"名称"}, {84, 80, u"大小"}, {168, 230, u"进度"}, {398, 85, u"速度"}};
        for (const auto& c : columns) {
            Text(q, QRect(c.x, 0, c.w, 30), QString::fromUtf16(c.text), kNavy, 12, true);
            // The first column begins at the left edge and needs no separator. The others are 18
            // rows high and centred in the header.
            if (c.x > 0) q.fillRect(QRect(c.x, 6, 1, 18), kLine);
        }
        const QColor rows[] = {kPaper, kPaperAlt, QColor(230, 240, 250), QColor(207, 227, 245)};
        for (int i = 0; i < 4; ++i) {
            q.fillRect(QRect(0, 30 * (i + 1), 490, 30), rows[i]);
            q.fillRect(QRect(0, 30 * (i + 1) + 29, 490, 1), QColor(226, 233, 242));
        }
        // Marks the last of the four backgrounds, the darkest one, with an accent bar at its left
        // edge.
        q.fillRect(QRect(0, 120, 3, 30), kAccent);
        q.end();
        b.Add(F + "DOWN_LOAD_ITEM.bmp", item);
        // Two bars of 140 by 12 lie one above the other: the empty track in the upper half and the
        // filled bar in the lower.
        QImage scale = AlphaCanvas(140, 24);
        QPainter s(&scale);
        s.setRenderHint(QPainter::Antialiasing);
        s.setPen(QPen(kLine, 1));
        s.setBrush(QColor(236, 240, 245));
        s.drawRoundedRect(QRectF(0.5, 0.5, 139, 11), 3, 3);
        // The gradient starts at row 12 because it is placed in image coordinates. Starting at 0,
        // the filled bar would show just its darker half.
        QLinearGradient g(0, 12, 0, 24);
        g.setColorAt(0, QColor(110, 188, 238));
        g.setColorAt(1, kAccentDark);
        s.setPen(QPen(kAccentDark, 1));
        s.setBrush(g);
        s.drawRoundedRect(QRectF(0.5, 12.5, 139, 11), 3, 3);
        s.end();
        b.Add(F + "DOWN_LOAD_SCALE.png", scale);
    }
    b.Add(F + "DownloadLastPage.bmp", PushButton(64, 24, QString::fromUtf16(u"上一页"), false));
    b.Add(F + "DownloadNextPage.bmp", PushButton(64, 24, QString::fromUtf16(u"下一页"), false));
    b.Add(F + "btCopyDownloadURL.bmp", PushButton(72, 24, QString::fromUtf16(u"复制地址"), false));
    b.Add(F + "btCancelDownloadOne.bmp", PushButton(72, 24, QString::fromUtf16(u"取消下载"), false));
    b.Add(F + "btCancelDownloadAll.bmp", PushButton(72, 24, QString::fromUtf16(u"全部取消"), false));
    b.Add(F + "btDownloadRetry.bmp", PushButton(72, 24, QString::fromUtf16(u"重新下载"), true));
    b.Add(F + "DlgDownloadclose.bmp", CaptionButton(24, 20, Glyph::Close, true, 1.0));

    // The frame and title image of skinned dialogs.
    b.Add(F + "SkinDlgTL.bmp", FrameTop(kFrameCorner, true, false));
    // The middle piece is 8 pixels wide and has the same rows as the corners beside it, so it can
    // be drawn at any width.
    b.Add(F + "SkinDlgTM.bmp", FrameTop(8, false, false));
    b.Add(F + "SkinDlgTR.bmp", FrameTop(kFrameCorner, false, true));
    b.Add(F + "SkinDlgML.bmp", FrameEdge(kFrameEdge, 8, true, true));
    b.Add(F + "SkinDlgMR.bmp", FrameEdge(kFrameEdge, 8, true, false));
    b.Add(F + "SkinDlgBL.bmp", FrameBottomCorner(true));
    b.Add(F + "SkinDlgBM.bmp", FrameEdge(8, kFrameEdge, false, false));
    b.Add(F + "SkinDlgBR.bmp", FrameBottomCorner(false));
    b.Add(F + "SkinDlgTitle.png", FrameTitle());
    // Icons the hall loads as files of their own.
    b.AddLoose(QStringLiteral("Res/MessageBox/Information.ico"), InformationIcon(32));

    // The program's own resources.
    const QString R = QStringLiteral("res/");
    // The entries under res/ pass false for inPack. The number in this name is not the size of the
    // image, which is 48 pixels.
    b.Add(R + "icon/128.png", AppIcon(48), false);
    b.Add(R + "icon/128_16.png", AppIcon(16), false);
    b.Add(R + "icon/128_32.png", AppIcon(32), false);
    b.Add(R + "bitmap/137.bmp", Spinner(), false);
    b.Add(R + "bitmap/142.bmp", TreeImages(), false);
    b.Add(R + "bitmap/293.bmp", ExpandGlyph(true), false);
    b.Add(R + "bitmap/294.bmp", ExpandGlyph(false), false);
    // Without the last argument the body gets its soft gradient, which suits an entry that is not
    // indexed. The 341 bitmap below sets both the flat body and the indexed flag, and the two
    // belong together.
    b.Add(R + "bitmap/339.bmp",
          LargeBackground(760, 560, 260, QString::fromUtf16(u"栖岩大厅"), QString::fromUtf16(u"工程设计应用平台")), false);
    // The banners of the update and proxy dialogs end above their templates' first rows
    // (62 of 284 and 36 of 203 dialog units), as the dialogs stretch them over their whole size.
    b.Add(R + "bitmap/341.bmp",
          LargeBackground(1170, 852, 150, QString::fromUtf16(u"发现新版本"), QString::fromUtf16(u"栖岩大厅客户端更新"), true),
          false, true);
    // A band of 96 in 660 rows covers 29.5 of the 203 dialog units and so ends above unit 36. For
    // the update dialog 150 of 852 rows make 50 of 284 units, above 62. Changing a band or an
    // image height moves these limits.
    b.Add(R + "bitmap/343.bmp",
          LargeBackground(760, 660, 96, QString::fromUtf16(u"代理服务器设置"), QString::fromUtf16(u"网络连接")), false);
    b.Add(R + "cursor/209.png", HandCursor(), false);
    return b.Take();
}
