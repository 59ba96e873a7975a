/*
 * Checks skin pictures at three levels: the classes that load and draw them, the entries of the
 * real skin pack, and the resources built into the program. Loading tests hand bytes to a
 * CSkinImage and open a CImageHandle to have them decoded. Drawing tests paint onto a small
 * QImage, end the painter and then compare single pixels. The pack tests decode entries through
 * skintest::PackImage and compare sizes, so they depend on the pack that the shared test
 * environment loads.
 */
#include "kits/skinkit/AlphaDraw.h"
#include "kits/skinkit/ImageHandle.h"
#include "kits/skinkit/PngImage.h"
#include "kits/skinkit/SkinDpi.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinWndObject.h"
#include "kits/skinkit/tests/SkinTestEnv.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// qRgb sets alpha to 255, which is also what QImage::pixel returns for an opaque picture, so the
// two can be compared directly.
const QRgb kKey = qRgb(255, 0, 255);

TEST(SkinImage, HandleLoadsWhileItLives) {
    unsigned long size = 0;
    unsigned char* bytes = CSkinWndObject::ReadSkinData("Frame\\TABLE_BG.bmp", size);
    ASSERT_NE(bytes, nullptr);
    CSkinImage image;
    EXPECT_FALSE(image.IsSetLoadInfo());
    // SetLoadInfo only notes where the bytes are. The picture counts as loaded once a handle opens
    // it, hence the true and false pair below.
    image.SetLoadInfo(bytes, long(size), false);
    EXPECT_TRUE(image.IsSetLoadInfo());
    EXPECT_FALSE(image.IsLoaded());
    {
        CImageHandle outer(&image);
        ASSERT_TRUE(outer.IsResourceValid());
        EXPECT_EQ(outer.GetWidth(), 540);
        EXPECT_EQ(outer.GetHeight(), 25);
        {
            // A second handle on a loaded image shares it. When this one goes out of scope the
            // picture must stay, because the outer handle is still in use.
            CImageHandle inner(&image);
            EXPECT_TRUE(inner.IsResourceValid());
        }
        EXPECT_TRUE(image.IsLoaded());  // the outer handle still holds it
        ASSERT_NE(outer.GetDC(), nullptr);
        EXPECT_EQ(outer.GetBitmap()->pixel(0, 0), kKey);
    }
    // Both handles are gone here, so the decoded picture must have been released.
    EXPECT_FALSE(image.IsLoaded());

    CSkinImage broken;
    const char junk[] = "not an image at all";
    // sizeof counts the closing zero too, so 20 bytes are passed. SetLoadInfo gives no verdict on
    // them; the failure shows only at the handle, which then reports a width of 0.
    broken.SetLoadInfo(junk, sizeof(junk), false);
    CImageHandle handle(&broken);
    EXPECT_FALSE(handle.IsResourceValid());
    EXPECT_EQ(handle.GetWidth(), 0);
    QRegion region;
    EXPECT_FALSE(broken.CreateImageRegion(region, SKIN_KEY_COLOR));
}

TEST(SkinImage, KeyColourIsLeftOutWhenDrawn) {
    // A 4 x 2 bitmap: the left half key colour, the right half blue.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(kKey);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));
    const QByteArray bytes = skintest::EncodeBmp(picture);
    CSkinImage image;
    image.SetLoadInfo(bytes.constData(), long(bytes.size()), true);
    // Stays open to the end of the test, so the image remains loaded while its raw picture and its
    // painter are used below.
    CImageHandle handle(&image);
    ASSERT_TRUE(handle.IsResourceValid());

    QImage canvas(16, 4, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    QPainter p(&canvas);
    image.StretchBlt(&p, 0, 0, 8, 4);  // twice the size
    // The same scaling through the free function, placed 8 pixels to the right so that both
    // results sit side by side on one canvas.
    AlphaDrawImage(&p, 8, 0, 8, 4, image.GetRawImage(), 0, 0, 4, 2, SKIN_KEY_COLOR);
    p.end();
    // Base 0 is the StretchBlt result, base 8 the AlphaDrawImage one; both must give the same
    // pixels.
    for (int base : {0, 8}) {
        EXPECT_EQ(canvas.pixel(base + 0, 0), qRgb(0, 255, 0)) << base;
        // At twice the size, source column 1 (key) covers columns 2 and 3, and source column 2
        // (blue) covers 4 and 5. Column 3 must still be pure green and column 4 pure blue; a
        // smoothing scaler would mix the key colour into this edge.
        EXPECT_EQ(canvas.pixel(base + 3, 3), qRgb(0, 255, 0)) << base;  // the key's edge, scaled
        EXPECT_EQ(canvas.pixel(base + 4, 0), qRgb(0, 0, 255)) << base;
        EXPECT_EQ(canvas.pixel(base + 7, 3), qRgb(0, 0, 255)) << base;
    }
    // Through a memory painter, as the wait popup passes its strip.
    QImage second(8, 4, QImage::Format_RGB32);
    second.fill(Qt::green);
    QPainter q(&second);
    EXPECT_TRUE(AlphaDrawImage(&q, 0, 0, 8, 4, handle.GetDC(), 0, 0, 4, 2, SKIN_KEY_COLOR));
    // A missing source painter has to be reported as false. The cast gives the null argument its
    // painter type.
    EXPECT_FALSE(AlphaDrawImage(&q, 0, 0, 8, 4, static_cast<QPainter*>(nullptr), 0, 0, 4, 2, SKIN_KEY_COLOR));
    q.end();
    // Column 1 comes from source column 0, which is key colour, so the background stays. Column 6
    // comes from source column 3, which is blue.
    EXPECT_EQ(second.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(second.pixel(6, 1), qRgb(0, 0, 255));
}

TEST(SkinImage, RegionLeavesTheKeyColourOut) {
    unsigned long size = 0;
    unsigned char* bytes = CSkinWndObject::ReadSkinData("Frame\\ABOUT_DLG_BG.bmp", size);
    ASSERT_NE(bytes, nullptr);
    CSkinImage image;
    image.SetLoadInfo(bytes, long(size), false);
    QRegion region;
    // No handle is open in this test, so the call has to bring the picture in from the load info
    // by itself.
    ASSERT_TRUE(image.CreateImageRegion(region, SKIN_KEY_COLOR));
    const QRect bounds = region.boundingRect();
    // The bounds span the whole picture although the corners are cut out, because each edge still
    // has pixels of another colour.
    EXPECT_EQ(bounds, QRect(0, 0, 340, 230));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));  // rounded corners
    EXPECT_FALSE(region.contains(QPoint(339, 229)));
    EXPECT_TRUE(region.contains(QPoint(170, 115)));
    // The middle of the left edge belongs to the region, so only the corner is cut and not the
    // whole first column.
    EXPECT_TRUE(region.contains(QPoint(0, 115)));
}

TEST(PngImage, DrawsAlphaBlendedAndInParts) {
    CPngImage photo;
    ASSERT_TRUE(CSkinWndObject::LoadPngImage(photo, "Frame\\header_photo.png"));
    EXPECT_EQ(photo.GetWidth(), 53);
    QImage canvas(53, 53, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    QPainter p(&canvas);
    EXPECT_TRUE(photo.DrawImage(&p, 0, 0));
    p.end();
    // The photo is 53 pixels wide, so 26 is its middle column. Red surviving there means the
    // centre is fully transparent, while the changed pixel on the left edge shows that something
    // was drawn at all.
    EXPECT_EQ(canvas.pixel(26, 26), qRgb(255, 0, 0));  // the face shows through the frame
    EXPECT_NE(canvas.pixel(0, 26), qRgb(255, 0, 0));

    CPngImage close;
    ASSERT_TRUE(CSkinWndObject::LoadPngImage(close, "Frame\\tab_close03.png"));
    QImage half(close.GetWidth() / 2, close.GetHeight(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Drawing over full transparency also leaves the source
    // pixels as they were, which the exact comparison below needs.
    half.fill(Qt::transparent);
    QPainter q(&half);
    // The hot half, as the tab's close mark draws it.
    EXPECT_TRUE(close.DrawImage(&q, 0, 0, half.width(), half.height(), half.width(), 0));
    q.end();
    // QImage treats pictures of different formats as unequal, so the expected half is converted to
    // the format of the canvas first.
    EXPECT_EQ(half, close.GetImage().copy(half.width(), 0, half.width(), half.height()).convertToFormat(QImage::Format_ARGB32));

    CPngImage none;
    EXPECT_FALSE(none.LoadImage("xx", 2));
    EXPECT_FALSE(none.DrawImage(&q, 0, 0));
}

// Frame layouts the hall relies on: size of the whole image and the number of frames across.
TEST(SkinPack, ImagesHaveTheSizesAndFramesTheHallUses) {
    // One pack entry with its full size in pixels; frames is how many equal pictures lie side by
    // side in that width.
    struct Case {
        const char* name;
        int width, height, frames;
    };
    const Case cases[] = {
        {"Frame\\TABLE_BG.bmp", 540, 25, 5},         {"Frame\\tab_close03.png", 28, 14, 2},
        {"Frame\\FRAME_CLOSE.bmp", 140, 24, 5},      {"Frame\\FRAME_MIN.bmp", 140, 24, 5},
        {"Frame\\FRAME_MAX.bmp", 140, 24, 5},        {"Frame\\FRAME_RESORE.bmp", 140, 24, 5},
        {"Frame\\btnAbout.bmp", 140, 24, 5},         {"Frame\\BT_WEB_BEFORE.bmp", 140, 24, 5},
        {"Frame\\HTML_BAR_BG.bmp", 8, 24, 1},        {"Frame\\FRAME_BG_TABBAR.bmp", 8, 31, 1},
        {"Frame\\FRAME_BG_TREE_TOPBAR.bmp", 120, 31, 1}, {"Frame\\FRAME_BG_TOPL.png", 290, 100, 1},
        {"Frame\\FRAME_BG_TOPM.bmp", 8, 100, 1},     {"Frame\\FRAME_BT_BUTTON_1.png", 67, 67, 1},
        {"Frame\\FRAME_BT_BUTTON_61.png", 67, 67, 1}, {"Frame\\header_photo_hov.png", 53, 53, 1},
        {"Frame\\DOWN_LOAD_ITEM.bmp", 490, 150, 1},  {"Frame\\DOWN_LOAD_SCALE.png", 140, 24, 1},
        {"Frame\\COLLOCATE_BAR_BT.png", 330, 48, 3}, {"Frame\\photo_show.png", 57, 57, 1},
        {"Frame\\GameStation.bmp", 18, 18, 1},       {"Frame\\TreeItemBG.bmp", 200, 26, 1},
    };
    for (const Case& c : cases) {
        const QImage image = skintest::PackImage(c.name);
        // PackImage gives a null image both for a missing entry and for bytes that do not decode.
        // ASSERT leaves the whole test, so the entries after a bad one are not checked in that
        // run.
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.name;
        // Each frame needs a whole number of pixels: 540 / 5 gives 108, and 330 / 3 gives 110.
        EXPECT_EQ(image.width() % c.frames, 0) << c.name;
    }
    // Five stripes of one row height, stacked.
    EXPECT_EQ(skintest::PackImage("Frame\\DOWN_LOAD_ITEM.bmp").height() % 5, 0);
}

TEST(SkinPack, DpiVariantsScaleTheImage) {
    struct Threshold {
        int dpi;
        const char* suffix;
    };
    // The values sit on both sides of each step: 119 and 120, 143 and 144, 191 and 192. 288 shows
    // that the largest suffix also serves higher settings.
    for (const Threshold& t : {Threshold{96, ""}, {119, ""}, {120, "_125"}, {143, "_125"}, {144, "_150"}, {191, "_150"},
                               {192, "_200"}, {288, "_200"}})
        EXPECT_STREQ(skin::DpiSuffix(t.dpi), t.suffix) << t.dpi;
    // The suffix goes in front of the extension, so the variant keeps its file type.
    EXPECT_EQ(skin::DpiImageName("Frame\\btnOk.bmp", 144), "Frame\\btnOk_150.bmp");

    for (const char* base : {"Frame\\btLogonClose.bmp", "Frame\\btnUpdateDlgOK.bmp", "Frame\\btnUpdateDlgCancel.bmp",
                             "Frame\\COLLOCATE_BAR_BT.png", "Frame\\person_big_bg.png", "Frame\\FRAME_CLOSE.bmp",
                             "Frame\\btn_SetFacekit.bmp"}) {
        const QImage plain = skintest::PackImage(base);
        ASSERT_FALSE(plain.isNull()) << base;
        for (const auto& [dpi, scale] : {std::pair{120, 1.25}, {144, 1.5}, {192, 2.0}}) {
            const std::string name = skin::DpiImageName(base, dpi);
            const QImage variant = skintest::PackImage(name);
            ASSERT_FALSE(variant.isNull()) << name;
            // The extension alone decides here: each .bmp in this list is taken as five frames,
            // each .png as one piece.
            const bool strip = QString(base).endsWith(".bmp");
            // A strip scales frame by frame, so its width stays a multiple of five.
            const int frames = strip ? 5 : 1;
            // Adding 0.5 before the cut to int rounds to the nearest pixel. FRAME_CLOSE at 120
            // dpi: 140 / 5 = 28, times 1.25 is 35, times 5 frames is 175. COLLOCATE_BAR_BT as one
            // piece: 330 * 1.25 = 412.5, which becomes 413.
            EXPECT_EQ(variant.width(), frames * int(plain.width() / frames * scale + 0.5)) << name;
            EXPECT_EQ(variant.height(), int(plain.height() * scale + 0.5)) << name;
        }
    }
}

// These paths start with ":/", so they come from Qt's resource system and not from the skin pack.
TEST(SkinPack, ProgramResourcesAreCompiledIn) {
    struct Case {
        const char* path;
        int width, height;
    };
    for (const Case& c : {Case{":/res/bitmap/137.bmp", 256, 32}, {":/res/bitmap/142.bmp", 54, 18},
                          {":/res/bitmap/293.bmp", 11, 11}, {":/res/bitmap/294.bmp", 11, 11},
                          {":/res/bitmap/339.bmp", 760, 560}, {":/res/bitmap/341.bmp", 1170, 852},
                          {":/res/bitmap/343.bmp", 760, 660}, {":/res/icon/128.png", 48, 48},
                          {":/res/cursor/209.png", 32, 32}}) {
        const QImage image(QString::fromLatin1(c.path));
        ASSERT_FALSE(image.isNull()) << c.path;
        EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.path;
    }
    // The animation strip and the tree images sit on the key colour.
    EXPECT_EQ(QImage(":/res/bitmap/137.bmp").pixel(0, 0), kKey);
    EXPECT_EQ(QImage(":/res/bitmap/142.bmp").pixel(0, 0), kKey);
    // The update dialog's background is a bitmap of 8 bits a pixel.
    QFile bmp(":/res/bitmap/341.bmp");
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // A BMP file has a 14-byte file header, and the bits per pixel stand 14 bytes into the info
    // header after it, at offset 28. Thirty bytes are enough to reach that field.
    const QByteArray header = bmp.read(30);
    EXPECT_EQ(int(uchar(header[28])), 8);
    // The hot spot is stored as a text entry inside the PNG and compared as an exact string, so
    // even an added space would fail.
    EXPECT_EQ(QImage(":/res/cursor/209.png").text("HotSpot"), "7,2");
}

}  // namespace
