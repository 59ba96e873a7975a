/*
 * Sets up what the skin tests share: one QApplication, the skin attributes and the skin pack,
 * registered with gtest so that they are ready before the first test and taken down after the
 * last. The helpers decode pictures from that pack or build small ones in memory.
 */
#include "kits/skinkit/tests/SkinTestEnv.h"

#include "kits/skinkit/SkinAttribute.h"
#include "kits/skinkit/SkinRecordFile.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QApplication>
#include <QBuffer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace skintest {
namespace {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps referring to argc and argv, so they must outlive this call.
        static int argc = 1;
        static char name[] = "skinkit_tests";
        static char* argv[] = {name, nullptr};
        m_App = new QApplication(argc, argv);
        CSkinRecordFile record;
        CSkinAttribute::LoadSkinAttribute(&record);
        CSkinWndObject::SetResData(&Pack());
    }
    void TearDown() override {
        // The skin classes let go of the pack before the application is deleted.
        CSkinWndObject::SetResData(nullptr);
        delete m_App;
    }

private:
    QApplication* m_App = nullptr;
};

// Runs during static initialisation, before main. gtest takes ownership and deletes the object.
[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

CResData& Pack() {
    static CResData pack;
    // A failed load is tried again at the next call.
    if (!pack.IsLoaded()) {
        const char* bin = std::getenv("VELK_BIN_DIR");
        pack.LoadResFromData(std::string(bin ? bin : ".") + "/Res/Frame.dat");
    }
    return pack;
}

QImage PackImage(const std::string& name) {
    unsigned long size = 0;
    unsigned char* bytes = Pack().ReadData(name, size);
    QImage image;
    if (bytes != nullptr) image.loadFromData(bytes, int(size));
    return image;
}

QImage SolidStrip(int w, int h, const std::vector<QRgb>& colours) {
    QImage strip(w * int(colours.size()), h, QImage::Format_RGB32);
    // Frame i starts at column i * w: with w = 4, frame 2 covers columns 8 to 11.
    for (size_t i = 0; i < colours.size(); ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) strip.setPixel(int(i) * w + x, y, colours[i]);
    return strip;
}

QByteArray EncodeBmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

}  // namespace skintest
