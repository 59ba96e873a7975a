/*
 * Loads Facekit.so through CTempldateHelper and tests it only by way of the interface it hands
 * out. The fixture loads the library for each test, and its Draw() paints a face on a magenta
 * canvas. The tests then judge the pixels: what was covered, what was left alone and how far two
 * faces differ.
 */
#include "common/TempldateHelper.h"
#include "common/interfaces/FacekitRes.h"
#include "platform/Module.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Marks untouched canvas: a pixel inside the face's square that still has this value counts as not
// painted.
constexpr QRgb kMagenta = 0xFFFF00FF;
constexpr GUID kOtherIid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};  // the loader keeps a pointer to it

std::string ModuleFolder() {
    // Null when the variable is not set; the bin folder beside the program's own is used then.
    const char* bin = std::getenv("VELK_BIN_DIR");
    return bin != nullptr ? std::string(bin) : GetProgramFolder() + "../bin";
}

class FacekitTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so m_pFaces is not used without a
        // loaded library.
        ASSERT_TRUE(m_Loader.SetModulePath(ModuleFolder().c_str()));
        ASSERT_TRUE(m_Loader.CreateInstance()) << m_Loader.m_szErrorText;
        m_pFaces = m_Loader.GetInterface();
    }
    // Face n drawn at (at, at) on a magenta canvas of the given size.
    QImage Draw(int n, int at = 0, int canvas = 49) {
        QImage image(canvas, canvas, QImage::Format_ARGB32);
        image.fill(kMagenta);
        QPainter painter(&image);
        EXPECT_TRUE(m_pFaces->DrawFace(&painter, at, at, static_cast<WORD>(n)));
        return image;
    }

    CTempldateHelper<IFacekitRes> m_Loader{"CreateFacekitRes", "Facekit.so", IID_IFacekitRes, VER_IFacekitRes};
    IFacekitRes* m_pFaces = nullptr;
};

}  // namespace

TEST_F(FacekitTest, ComponentAnswersItsInterfacesByTheVersionRule) {
    int width = 0, height = 0;
    ASSERT_TRUE(m_pFaces->GetFaceSize(width, height));
    EXPECT_EQ(width, FACE_WIDTH);
    EXPECT_EQ(height, FACE_HEIGHT);
    EXPECT_GE(m_pFaces->GetFaceCount(), 25);

    // A third byte of 00 or a last byte of FF is still answered; a third byte of 02 or different
    // leading bytes are refused, and so is an id the component does not know.
    EXPECT_EQ(m_pFaces->QueryInterface(IID_IFacekitRes, 0x01010000), m_pFaces);
    EXPECT_NE(m_pFaces->QueryInterface(IID_IUnknownEx, 0x010101FF), nullptr);
    EXPECT_EQ(m_pFaces->QueryInterface(IID_IFacekitRes, 0x01010200), nullptr);
    EXPECT_EQ(m_pFaces->QueryInterface(IID_IFacekitRes, 0x02020100), nullptr);
    EXPECT_EQ(m_pFaces->QueryInterface(kOtherIid, 0x01010100), nullptr);

    // Asked for an interface it lacks, the create function hands out nothing.
    CTempldateHelper<IFacekitRes> wrong("CreateFacekitRes", "Facekit.so", kOtherIid, VER_IFacekitRes);
    ASSERT_TRUE(wrong.SetModulePath(ModuleFolder().c_str()));
    EXPECT_FALSE(wrong.CreateInstance());
    EXPECT_EQ(wrong.GetInterface(), nullptr);
}

TEST_F(FacekitTest, EachFaceFillsItsSquareAndNothingElse) {
    const int count = m_pFaces->GetFaceCount();
    for (int n = 0; n < count; ++n) {
        // The 49 pixel square at (10, 10) on a 69 pixel canvas leaves a margin of 10 on all sides;
        // inside runs from 10 to 58.
        QImage image = Draw(n, 10, 69);
        int outside = 0, unpainted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                bool inside = x >= 10 && x < 59 && y >= 10 && y < 59;
                QRgb pixel = image.pixel(x, y);
                if (!inside && pixel != kMagenta) ++outside;
                if (inside && (pixel == kMagenta || qAlpha(pixel) != 255)) ++unpainted;
            }
        }
        EXPECT_EQ(outside, 0) << "face " << n;
        EXPECT_EQ(unpainted, 0) << "face " << n;
    }
}

TEST_F(FacekitTest, FacesDifferAndNumbersWrap) {
    const int count = m_pFaces->GetFaceCount();
    std::vector<QImage> faces;
    for (int n = 0; n < count; ++n) faces.push_back(Draw(n));
    for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
            int different = 0;
            for (int y = 0; y < 49; ++y) {
                for (int x = 0; x < 49; ++x) different += faces[a].pixel(x, y) != faces[b].pixel(x, y);
            }
            // 200 of the 2401 pixels is about 8 %, so two faces have to differ in more than a tiny
            // detail.
            EXPECT_GT(different, 200) << "faces " << a << " and " << b << " look alike";
        }
    }
    // The first number past the end wraps to face 0, and count + 3 to face 3.
    EXPECT_EQ(Draw(count), faces[0]);
    EXPECT_EQ(Draw(count + 3), faces[3]);

    EXPECT_FALSE(m_pFaces->DrawFace(nullptr, 0, 0, 0));
    QPainter idle;  // not painting on anything
    EXPECT_FALSE(m_pFaces->DrawFace(&idle, 0, 0, 0));
}
