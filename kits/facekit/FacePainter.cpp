/*
 * Paints a portrait from one row of a fixed table, which names the colours, hair style and
 * accessory of that face. Draw() moves the origin to the tile's corner, clips to the tile and
 * calls the helpers from back to front: background, hair behind the head, body, head, front hair,
 * accessories. The order does the hiding, since a helper simply paints over what is already there.
 * Helpers leave pen and brush as they last set them, so each one sets what it needs before
 * drawing.
 */
#include "kits/facekit/FacePainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <iterator>

namespace {

enum class Hair { Short, SidePart, Long, Bun, Curly, Crop, Bob, Receding };
// An accessory is painted by the helper whose layer it belongs to: ties in DrawBody(), beards in
// DrawHead(), the rest in DrawExtras(). GlassesTie is split between the first and the last.
enum class Extra { None, Glasses, HardHat, Headset, Tie, Beard, GlassesTie, Earrings };

struct FaceLook {
    QRgb tile;
    QRgb skin;
    Hair hair;
    QRgb hairColour;
    QRgb shirt;
    Extra extra;
    // Its use depends on extra: tie, beard, hat, headset, earring or frame colour. It is 0 where
    // extra is None, and nothing is drawn with it then.
    QRgb extraColour;
};

// Muted tiles and work clothes: a palette that sits quietly beside an engineering tool.
constexpr QRgb kSteel = 0xFF5B7A99, kTeal = 0xFF3E8A87, kSlate = 0xFF56637A, kSage = 0xFF7A9270,
               kSand = 0xFFB89D6E, kClay = 0xFFB0725A, kPlum = 0xFF7D6089, kGraphite = 0xFF5E6266,
               kOcean = 0xFF3D6E9E, kMoss = 0xFF667B4E;
constexpr QRgb kSkinLight = 0xFFF2D3B8, kSkinWarm = 0xFFE5B893, kSkinTan = 0xFFC99670, kSkinDeep = 0xFF8E6246;
constexpr QRgb kBlack = 0xFF2B2622, kBrown = 0xFF5A3B26, kChestnut = 0xFF7E4B2A, kBlond = 0xFFC9A25E,
               kGrey = 0xFF9A9A9A, kAuburn = 0xFF8A3E22;
constexpr QRgb kNavy = 0xFF2E3F5C, kWhite = 0xFFF4F4F2, kCharcoal = 0xFF3C4046, kBlue = 0xFF4A74A8,
               kOlive = 0xFF5F6B3C, kMaroon = 0xFF6E2F36, kKhaki = 0xFFA8956A, kTealDark = 0xFF2C5E5C;
constexpr QRgb kHatYellow = 0xFFF2C230, kHatWhite = 0xFFF0F0EC, kHatOrange = 0xFFE8803A, kRed = 0xFFB03A3A,
               kGold = 0xFFD8B04A;

// A face's number is its row here, so moving or inserting rows changes the picture behind numbers
// already in use; new faces belong at the end. Tile colours repeat in the same order every ten
// rows: faces 0, 10 and 20 are all kSteel. The tests want at least 25 rows and clearly different
// pictures.
constexpr FaceLook kFaces[] = {
    {kSteel, kSkinLight, Hair::Short, kBrown, kNavy, Extra::None, 0},
    {kTeal, kSkinWarm, Hair::Long, kBlack, kWhite, Extra::None, 0},
    {kSlate, kSkinTan, Hair::SidePart, kBlack, kBlue, Extra::Glasses, kCharcoal},
    {kSand, kSkinLight, Hair::Bun, kChestnut, kTealDark, Extra::Earrings, kGold},
    {kClay, kSkinDeep, Hair::Crop, kBlack, kCharcoal, Extra::HardHat, kHatYellow},
    {kPlum, kSkinLight, Hair::Bob, kBlond, kWhite, Extra::None, 0},
    {kGraphite, kSkinWarm, Hair::Receding, kGrey, kNavy, Extra::GlassesTie, kRed},
    {kOcean, kSkinTan, Hair::Curly, kBlack, kKhaki, Extra::None, 0},
    {kMoss, kSkinLight, Hair::Short, kAuburn, kWhite, Extra::Tie, kNavy},
    {kSage, kSkinDeep, Hair::Long, kBlack, kMaroon, Extra::Earrings, kGold},
    {kSteel, kSkinWarm, Hair::Crop, kBrown, kOlive, Extra::Headset, kCharcoal},
    {kTeal, kSkinLight, Hair::SidePart, kBlond, kCharcoal, Extra::Glasses, kBrown},
    {kSlate, kSkinTan, Hair::Bob, kChestnut, kBlue, Extra::None, 0},
    {kSand, kSkinDeep, Hair::Short, kBlack, kNavy, Extra::Beard, kBlack},
    {kClay, kSkinLight, Hair::Long, kAuburn, kCharcoal, Extra::Glasses, kCharcoal},
    {kPlum, kSkinWarm, Hair::Receding, kBrown, kWhite, Extra::Tie, kMaroon},
    {kGraphite, kSkinTan, Hair::Bun, kBlack, kKhaki, Extra::HardHat, kHatWhite},
    {kOcean, kSkinLight, Hair::Curly, kChestnut, kTealDark, Extra::None, 0},
    {kMoss, kSkinDeep, Hair::Crop, kBlack, kWhite, Extra::GlassesTie, kNavy},
    {kSage, kSkinWarm, Hair::Bob, kBlack, kNavy, Extra::Headset, kCharcoal},
    {kSteel, kSkinTan, Hair::Long, kBrown, kOlive, Extra::None, 0},
    {kTeal, kSkinLight, Hair::Receding, kGrey, kCharcoal, Extra::Beard, kGrey},
    {kSlate, kSkinWarm, Hair::Short, kBlack, kMaroon, Extra::HardHat, kHatOrange},
    {kSand, kSkinLight, Hair::Curly, kBlond, kBlue, Extra::Glasses, kCharcoal},
    {kClay, kSkinTan, Hair::SidePart, kBrown, kWhite, Extra::Tie, kNavy},
    {kPlum, kSkinDeep, Hair::Bun, kBlack, kCharcoal, Extra::Earrings, kGold},
    {kGraphite, kSkinLight, Hair::Crop, kChestnut, kKhaki, Extra::Headset, kCharcoal},
    {kOcean, kSkinWarm, Hair::Bob, kAuburn, kWhite, Extra::Glasses, kBrown},
    {kMoss, kSkinTan, Hair::Short, kBlack, kNavy, Extra::GlassesTie, kRed},
    {kSage, kSkinLight, Hair::Long, kBlond, kTealDark, Extra::None, 0},
};

// A factor of 100 keeps the colour, more brightens it and less darkens it. Qt's darker() divides
// the brightness by its argument in percent, so 200 - factor mirrors the step: 88 becomes
// darker(112), which leaves about 89 %. The result is opaque, as QColor drops the alpha of a QRgb.
QColor Shade(QRgb rgb, int factor) {
    return factor >= 100 ? QColor(rgb).lighter(factor) : QColor(rgb).darker(200 - factor);
}

// Coordinates below are in the face's own 49 x 49 square.
constexpr QPointF kHead(24.5, 20.5);
// The face covers x 15 to 34 and y 9.5 to 31.5. Ears, earrings and curls are placed from these
// values, but the other hair shapes, the beard, the eyes and the hat have fixed coordinates, so a
// change here leaves them behind.
constexpr double kHeadRx = 9.5, kHeadRy = 11.0;

void DrawTile(QPainter& p, const FaceLook& look) {
    QLinearGradient tile(0, 0, 0, 49);
    tile.setColorAt(0, Shade(look.tile, 118));
    tile.setColorAt(1, Shade(look.tile, 96));
    // Covers the square with opaque colour, so the canvas does not show through where the later
    // layers leave gaps.
    p.fillRect(QRectF(0, 0, 49, 49), tile);
    // A soft light behind the head gives depth without clutter.
    QRadialGradient glow(QPointF(24.5, 18), 24);
    glow.setColorAt(0, QColor(255, 255, 255, 48));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, 49, 49), glow);
}

// Runs before DrawBody(), so the shoulders hide the lower ends of long hair, and before
// DrawHead(), so the face leaves only the rim visible.
void DrawHairBack(QPainter& p, const FaceLook& look) {
    QColor hair(look.hairColour);
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    switch (look.hair) {
    case Hair::Long: {
        QPainterPath back;
        back.moveTo(13.0, 20.0);
        back.cubicTo(12.0, 6.0, 37.0, 6.0, 36.0, 20.0);
        back.lineTo(37.5, 37.0);
        back.quadTo(24.5, 40.0, 11.5, 37.0);
        back.closeSubpath();
        p.drawPath(back);
        break;
    }
    case Hair::Bob:
        p.drawRoundedRect(QRectF(13.0, 9.0, 23.0, 22.0), 9, 9);
        break;
    case Hair::Bun:
        p.drawEllipse(QPointF(24.5, 7.0), 5.0, 4.2);
        break;
    default:
        break;
    }
}

void DrawBody(QPainter& p, const FaceLook& look) {
    QColor skin(look.skin);
    p.setPen(Qt::NoPen);
    // Neck, a little in shadow.
    p.setBrush(Shade(look.skin, 88));
    p.drawRoundedRect(QRectF(20.5, 28.0, 8.0, 9.0), 2, 2);
    // Shoulders.
    QPainterPath body;
    // Starts and ends half a unit below the tile, so the cloth fills the bottom row; the clip in
    // Draw() cuts the rest.
    body.moveTo(4.0, 49.5);
    body.cubicTo(4.5, 39.0, 13.0, 35.0, 24.5, 35.0);
    body.cubicTo(36.0, 35.0, 44.5, 39.0, 45.0, 49.5);
    body.closeSubpath();
    QLinearGradient cloth(0, 35, 0, 49);
    cloth.setColorAt(0, Shade(look.shirt, 108));
    cloth.setColorAt(1, Shade(look.shirt, 94));
    p.setBrush(cloth);
    p.drawPath(body);
    // Open collar.
    QPainterPath collar;
    collar.moveTo(19.0, 35.6);
    collar.lineTo(24.5, 41.5);
    collar.lineTo(30.0, 35.6);
    collar.quadTo(24.5, 37.5, 19.0, 35.6);
    p.setBrush(look.shirt == kWhite ? Shade(look.skin, 92) : skin);
    p.drawPath(collar);
    if (look.extra == Extra::Tie || look.extra == Extra::GlassesTie) {
        p.setBrush(QColor(look.extraColour));
        QPainterPath tie;
        tie.moveTo(23.3, 38.6);
        tie.lineTo(25.7, 38.6);
        tie.lineTo(26.6, 47.0);
        tie.lineTo(24.5, 49.5);
        tie.lineTo(22.4, 47.0);
        tie.closeSubpath();
        p.drawPath(tie);
        p.setBrush(QColor(255, 255, 255, 210));
        QPainterPath shirt;  // white shirt under a jacket
        shirt.moveTo(20.5, 36.2);
        shirt.lineTo(23.3, 38.6);
        shirt.lineTo(22.4, 47.0);
        shirt.lineTo(19.5, 37.0);
        shirt.closeSubpath();
        p.drawPath(shirt);
        // x becomes 49 - x, a mirror about the middle line at 24.5: the corner at 23.3 lands on
        // 25.7, the tie's upper right corner.
        p.drawPath(QTransform(-1, 0, 0, 1, 49, 0).map(shirt));
    }
}

void DrawHead(QPainter& p, const FaceLook& look) {
    QColor skin(look.skin);
    p.setPen(Qt::NoPen);
    // Ears, then the face.
    p.setBrush(Shade(look.skin, 94));
    p.drawEllipse(QPointF(kHead.x() - kHeadRx, 21.5), 2.0, 2.8);
    p.drawEllipse(QPointF(kHead.x() + kHeadRx, 21.5), 2.0, 2.8);
    QRadialGradient face(QPointF(22.5, 17.5), 13);
    face.setColorAt(0, Shade(look.skin, 104));
    face.setColorAt(1, Shade(look.skin, 95));
    p.setBrush(face);
    p.drawEllipse(kHead, kHeadRx, kHeadRy);
    // Has to precede the mouth: on the middle line the beard spans about y 25.9 to 31.5, down to
    // the chin, and the smile at 27.2 is drawn on top of it.
    if (look.extra == Extra::Beard) {
        QPainterPath beard;
        beard.moveTo(15.3, 21.0);
        beard.cubicTo(15.5, 35.0, 33.5, 35.0, 33.7, 21.0);
        beard.cubicTo(31.0, 27.5, 18.0, 27.5, 15.3, 21.0);
        p.setBrush(QColor(look.extraColour));
        p.drawPath(beard);
    }
    // Eyes, brows and a quiet smile.
    QColor features(0x3A, 0x2E, 0x28);
    p.setBrush(features);
    p.drawEllipse(QPointF(20.8, 21.0), 1.25, 1.35);
    p.drawEllipse(QPointF(28.2, 21.0), 1.25, 1.35);
    QPen line(Shade(look.hairColour, 90), 1.1, Qt::SolidLine, Qt::RoundCap);
    p.setPen(line);
    p.drawLine(QPointF(18.8, 18.0), QPointF(22.6, 17.6));
    p.drawLine(QPointF(26.4, 17.6), QPointF(30.2, 18.0));
    p.setPen(QPen(Shade(look.skin, 62), 1.0, Qt::SolidLine, Qt::RoundCap));
    // Without this the open curve would be filled up to its chord in the eye colour.
    p.setBrush(Qt::NoBrush);
    QPainterPath smile;
    smile.moveTo(21.8, 26.2);
    smile.quadTo(24.5, 28.2, 27.2, 26.2);
    p.drawPath(smile);
    // Cheeks.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 110, 100, 40));
    p.drawEllipse(QPointF(18.6, 24.6), 2.0, 1.3);
    p.drawEllipse(QPointF(30.4, 24.6), 2.0, 1.3);
}

void DrawHairFront(QPainter& p, const FaceLook& look) {
    QColor hair(look.hairColour);
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    QPainterPath cap;
    cap.setFillRule(Qt::WindingFill);  // overlapping curls stay solid
    switch (look.hair) {
    case Hair::Short:
        cap.moveTo(14.8, 19.5);
        cap.cubicTo(13.5, 6.5, 35.5, 6.5, 34.2, 19.5);
        cap.cubicTo(31.0, 13.5, 20.0, 12.0, 14.8, 19.5);
        break;
    case Hair::SidePart:
        cap.moveTo(14.6, 20.5);
        cap.cubicTo(12.5, 5.5, 37.5, 6.0, 34.4, 20.5);
        cap.cubicTo(33.5, 14.0, 27.0, 12.5, 21.0, 13.8);
        cap.quadTo(16.5, 15.5, 14.6, 20.5);
        break;
    case Hair::Long:
    case Hair::Bob:
        cap.moveTo(14.5, 22.0);
        cap.cubicTo(12.5, 5.5, 36.5, 5.5, 34.5, 22.0);
        cap.cubicTo(32.5, 13.5, 28.0, 12.5, 24.5, 14.5);
        cap.cubicTo(21.0, 12.5, 16.5, 13.5, 14.5, 22.0);
        break;
    case Hair::Bun:
        cap.moveTo(14.8, 19.0);
        cap.cubicTo(13.5, 7.0, 35.5, 7.0, 34.2, 19.0);
        cap.cubicTo(30.0, 13.0, 19.0, 13.0, 14.8, 19.0);
        break;
    case Hair::Curly:
        cap.moveTo(15.0, 18.5);
        cap.cubicTo(14.0, 8.0, 35.0, 8.0, 34.0, 18.5);
        cap.closeSubpath();
        for (int i = 0; i < 7; ++i) {
            // Seven curls from 200 to 338 degrees. y grows downward, so angles past 180 lie above
            // the centre and 270 is straight up. The first, at 200 degrees, is centred near (16.0,
            // 17.3); the fourth, at 269, near the top of the head.
            double a = 200.0 + i * 23.0;
            QPointF c = kHead + QPointF(kHeadRx * 0.95 * std::cos(a * M_PI / 180.0), kHeadRy * 0.85 * std::sin(a * M_PI / 180.0));
            cap.addEllipse(c, 4.2, 4.0);
        }
        break;
    case Hair::Crop:
        cap.moveTo(15.0, 17.5);
        cap.cubicTo(14.5, 8.0, 34.5, 8.0, 34.0, 17.5);
        cap.cubicTo(30.0, 14.0, 19.0, 14.0, 15.0, 17.5);
        break;
    case Hair::Receding:
        cap.moveTo(15.0, 20.0);
        cap.quadTo(14.5, 12.0, 18.0, 11.5);
        cap.quadTo(16.5, 15.0, 16.6, 20.5);
        // Closes the left strip before it is copied. The copy at 49 - x covers about 31 to 34, and
        // the scalp between the two stays bare.
        cap.closeSubpath();
        cap.addPath(QTransform(-1, 0, 0, 1, 49, 0).map(cap));
        break;
    }
    p.drawPath(cap);
}

// Last of the figure's layers, so glasses lie over the eyes and a hat or headset over the hair.
// None, and the Tie and Beard drawn elsewhere, fall to the default.
void DrawExtras(QPainter& p, const FaceLook& look) {
    QColor colour(look.extraColour);
    switch (look.extra) {
    case Extra::Glasses:
    case Extra::GlassesTie: {
        // With GlassesTie the extra colour is the tie's, so the frame takes kCharcoal: face 6 has
        // a red tie and charcoal glasses.
        QColor frame = look.extra == Extra::Glasses ? colour : QColor(kCharcoal);
        p.setPen(QPen(frame, 1.0));
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawRoundedRect(QRectF(17.3, 18.6, 6.6, 5.0), 1.8, 1.8);
        p.drawRoundedRect(QRectF(25.1, 18.6, 6.6, 5.0), 1.8, 1.8);
        p.drawLine(QPointF(23.9, 20.4), QPointF(25.1, 20.4));
        break;
    }
    case Extra::HardHat: {
        p.setPen(Qt::NoPen);
        QLinearGradient shell(0, 5, 0, 16);
        shell.setColorAt(0, colour.lighter(115));
        shell.setColorAt(1, colour.darker(108));
        p.setBrush(shell);
        QPainterPath dome;
        dome.moveTo(14.0, 15.5);
        dome.cubicTo(14.0, 3.5, 35.0, 3.5, 35.0, 15.5);
        dome.closeSubpath();
        p.drawPath(dome);
        p.setBrush(colour.darker(118));
        p.drawRoundedRect(QRectF(11.5, 14.5, 26.0, 3.0), 1.5, 1.5);
        p.setBrush(colour.lighter(125));
        p.drawRoundedRect(QRectF(23.3, 5.0, 2.4, 9.5), 1.2, 1.2);
        break;
    }
    case Extra::Headset:
        p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc() counts in sixteenths of a degree, counterclockwise from the right: here from
        // 20 degrees over the top to 160.
        p.drawArc(QRectF(13.0, 6.5, 23.0, 24.0), 20 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(12.0, 18.0, 3.6, 6.5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(33.4, 18.0, 3.6, 6.5), 1.5, 1.5);
        p.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.0, 24.0), QPointF(19.5, 28.5));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(20.0, 28.8), 1.2, 1.0);
        break;
    case Extra::Earrings:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(kHead.x() - kHeadRx, 25.0), 0.9, 0.9);
        p.drawEllipse(QPointF(kHead.x() + kHeadRx, 25.0), 0.9, 0.9);
        break;
    default:
        break;
    }
}

}  // namespace

int CFacePainter::FaceCount() {
    return static_cast<int>(std::size(kFaces));
}

// face is used as an index without a check; the caller keeps it in range, as
// CFacekitRes::DrawFace() does with its modulo. The portrait is laid out for 49 units, so another
// kSize would change the clip and the edge but not scale the drawing.
void CFacePainter::Draw(QPainter& painter, int x, int y, int face) {
    const FaceLook& look = kFaces[face];
    painter.save();
    painter.translate(x, y);
    painter.setClipRect(QRect(0, 0, kSize, kSize), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The painter may arrive with its own opacity or blend mode; both are reset so that the tile
    // comes out opaque, and restore() gives them back.
    painter.setOpacity(1.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    DrawTile(painter, look);
    DrawHairBack(painter, look);
    DrawBody(painter, look);
    DrawHead(painter, look);
    DrawHairFront(painter, look);
    DrawExtras(painter, look);
    // A hairline edge keeps tiles apart on a light background.
    painter.setPen(QPen(Shade(look.tile, 80), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half a unit, so that the pen, one unit wide, covers exactly the outermost
    // pixels: 0 to 1 and 48 to 49.
    painter.drawRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1));
    painter.restore();
}
