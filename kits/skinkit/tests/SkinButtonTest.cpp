/*
 * Checks how a skinned button takes its face from a strip of frames and which frame it paints in
 * each state. The buttons are never shown: grab renders them, and Hover sends enter and leave
 * events directly, so no real pointer is involved. The painted colours are then read back from
 * single pixels.
 */
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinWndObject.h"
#include "kits/skinkit/tests/SkinTestEnv.h"

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Five frames in strip order, each with its own colour, so one pixel tells which was painted: 0
// normal, 1 pressed, 3 under the pointer, 4 disabled.
const std::vector<QRgb> kFrames{qRgb(10, 10, 10), qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(90, 90, 90)};

QRgb Centre(QWidget& widget) {
    const QImage shot = widget.grab().toImage();
    return shot.pixel(shot.width() / 2, shot.height() / 2);
}

void Hover(CSkinButton& button, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
    }
}

TEST(SkinButton, FaceSizesTheButtonToOneFrame) {
    CSkinButton button;
    unsigned long size = 0;
    unsigned char* bytes = CSkinWndObject::ReadSkinData("Frame\\FRAME_CLOSE.bmp", size);
    ASSERT_NE(bytes, nullptr);
    ASSERT_TRUE(button.SetButtonImage(bytes, long(size), false));
    // The size is that of one frame, not of the whole strip.
    EXPECT_EQ(button.size(), QSize(28, 24));
    EXPECT_EQ(button.sizeHint(), QSize(28, 24));

    // Through a skin image, as the tab strip passes its tab bitmap.
    CSkinImage tab;
    ASSERT_TRUE(CSkinWndObject::LoadSkinImage(tab, "Frame\\TABLE_BG.bmp"));
    ASSERT_TRUE(button.SetButtonImage(tab, false));
    EXPECT_EQ(button.size(), QSize(108, 25));

    // Bytes that are no image leave the face as it was.
    EXPECT_FALSE(button.SetButtonImage("garbage", 7, false));
    EXPECT_FALSE(button.SetButtonImage(nullptr, 0, false));
    EXPECT_EQ(button.size(), QSize(108, 25));
    EXPECT_TRUE(button.HasButtonImage());
}

TEST(SkinButton, EachStateShowsItsFrame) {
    const QByteArray strip = skintest::EncodeBmp(skintest::SolidStrip(12, 10, kFrames));
    CSkinButton button;
    ASSERT_TRUE(button.SetButtonImage(strip.constData(), long(strip.size()), false));
    // Focus is kept away from the button so that it cannot influence which frame is painted.
    button.setFocusPolicy(Qt::NoFocus);
    EXPECT_EQ(Centre(button), kFrames[0]);
    Hover(button, true);
    EXPECT_EQ(Centre(button), kFrames[3]);
    // Pressed wins over hover: the pointer is still inside, yet frame 1 replaces frame 3.
    button.setDown(true);
    EXPECT_EQ(Centre(button), kFrames[1]);
    button.setDown(false);
    Hover(button, false);
    EXPECT_EQ(Centre(button), kFrames[0]);
    button.setEnabled(false);
    // The pointer enters a disabled button, which must still show frame 4 and not 3.
    Hover(button, true);
    EXPECT_EQ(Centre(button), kFrames[4]);
    button.setEnabled(true);

    // Button mode: the mode decides, not the pointer.
    button.EnanbleButtonMode(true);
    button.SetButtonMode(1);
    EXPECT_EQ(Centre(button), kFrames[1]);
    button.SetButtonMode(0);
    EXPECT_EQ(Centre(button), kFrames[0]);
    // Disabled outranks the mode as well.
    button.setEnabled(false);
    EXPECT_EQ(Centre(button), kFrames[4]);

    // A wider button stretches the frame.
    button.setEnabled(true);
    button.resize(108, 25);
    const QImage shot = button.grab().toImage();
    // The frame is only 12 x 10, so a pixel at (100, 20) has its colour only if the frame was
    // stretched.
    EXPECT_EQ(shot.pixel(100, 20), kFrames[0]);
}

TEST(SkinButton, KeyColourShowsTheWindowBehind) {
    // Frame 0 is the key colour with a blue dot in the middle.
    QImage strip = skintest::SolidStrip(10, 10, {qRgb(255, 0, 255), 0, 0, 0, 0});
    strip.setPixel(5, 5, qRgb(0, 0, 255));
    const QByteArray bytes = skintest::EncodeBmp(strip);
    QWidget parent;
    parent.resize(40, 40);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    parent.setPalette(pal);
    auto* button = new CSkinButton(&parent);
    button->setFocusPolicy(Qt::NoFocus);
    ASSERT_TRUE(button->SetButtonImage(bytes.constData(), long(bytes.size()), true));
    button->move(10, 10);
    // The button sits at (10, 10), so (11, 11) here is its key-coloured pixel (1, 1) and (15, 15)
    // its dot at (5, 5).
    const QImage shot = parent.grab().toImage();
    EXPECT_EQ(shot.pixel(11, 11), QColor(Qt::yellow).rgb());
    EXPECT_EQ(shot.pixel(15, 15), qRgb(0, 0, 255));
    // Shaped: the key pixels are not part of the button's window.
    EXPECT_FALSE(button->mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(button->mask().contains(QPoint(5, 5)));
}

TEST(SkinButton, WithoutFaceDrawsInTheSkinColours) {
    CSkinButton button;
    button.setFocusPolicy(Qt::NoFocus);
    button.resize(60, 24);
    EXPECT_FALSE(button.HasButtonImage());
    // Without a face the two states are told apart by the colours crFace and crFaceHot of the
    // shared skin attributes.
    EXPECT_EQ(QColor(Centre(button)), ColorFromRef(CSkinButton::m_SkinAttribute.crFace));
    Hover(button, true);
    EXPECT_EQ(QColor(Centre(button)), ColorFromRef(CSkinButton::m_SkinAttribute.crFaceHot));
}

}  // namespace
