/*
 * Prepares what the profile tests share: one QApplication, the hall's folders in g_GlobalUnits,
 * the Facekit instance and the skin pack. Setup runs once before the first test, and teardown
 * releases skin, Facekit and application in the reverse order. The folders come from environment
 * variables, with the current folder as fallback.
 */
#include "ProfileTestEnv.h"

#include "hall/program/Globals.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinWndObject.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Owns the skin pack. The hall's globals and the skin windows hold plain pointers to it, so they
// must be cleared before it is destroyed.
std::unique_ptr<CResData> g_Skin;

class ProfileEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // The rights page holds a web view: its sandbox cannot start as root (CI).
        if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
        // Qt reads this attribute when the application object is built, so it has to be set first.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // QApplication keeps references to argc and argv for its whole life, hence the static
        // storage.
        static int argc = 1;
        static char name[] = "hall_profile_tests";
        static char* argv[] = {name, nullptr};
        m_App = std::make_unique<QApplication>(argc, argv);

        const std::string bin = BinDir();
        std::snprintf(g_GlobalUnits.m_szWorkDirectory, sizeof(g_GlobalUnits.m_szWorkDirectory), "%s", bin.c_str());
        std::snprintf(g_GlobalUnits.m_szUserDirectory, sizeof(g_GlobalUnits.m_szUserDirectory), "%s/VelkClient",
                      HomeDir().c_str());
        g_GlobalUnits.m_FacekitResHelper.SetModulePath(bin.c_str());
        ASSERT_TRUE(g_GlobalUnits.m_FacekitResHelper.CreateInstance()) << g_GlobalUnits.m_FacekitResHelper.m_szErrorText;
        UseSkin(true);
    }
    void TearDown() override {
        UseSkin(false);
        g_GlobalUnits.m_FacekitResHelper.CloseInstance();
        m_App.reset();
    }

private:
    std::unique_ptr<QApplication> m_App;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object and deletes it.
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new ProfileEnvironment);

}  // namespace

std::string BinDir() {
    const char* bin = std::getenv("VELK_BIN_DIR");
    return bin != nullptr ? bin : ".";
}

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : ".";
}

void UseSkin(bool bLoaded) {
    if (!bLoaded) {
        CSkinWndObject::SetResData(nullptr);
        g_GlobalUnits.m_pResData = nullptr;
        g_Skin.reset();
        return;
    }
    // A repeated call keeps the loaded pack and only hands out its pointer again.
    if (!g_Skin) {
        g_Skin = std::make_unique<CResData>();
        // A failed load returns from this function here, before the pointers are handed out.
        ASSERT_TRUE(g_Skin->LoadResFromData(BinDir() + "/Res/Frame.dat"));
    }
    g_GlobalUnits.m_pResData = g_Skin.get();
    CSkinWndObject::SetResData(g_Skin.get());
}

void ProcessEvents() {
    // Several passes also deliver events that were posted while earlier ones were handled.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}
