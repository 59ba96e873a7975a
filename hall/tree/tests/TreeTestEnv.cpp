// The Qt application of the tree tests (offscreen) and the real skin pack.
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Owns the pack that TreeTestPack hands to the tests; it is loaded in SetUp, so it has no content
// before the test run starts.
class TreeEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for its whole life, so both must outlive
        // this function.
        static int argc = 1;
        static char name[] = "hall_tree_tests";
        static char* argv[] = {name, nullptr};
        m_App = new QApplication(argc, argv);
        const char* bin = std::getenv("VELK_BIN_DIR");
        m_Pack.LoadResFromData(std::string(bin ? bin : ".") + "/Res/Frame.dat");
    }
    void TearDown() override {
        CSkinWndObject::SetResData(nullptr);
        delete m_App;
    }

    CResData m_Pack;

private:
    QApplication* m_App = nullptr;
};

// Registered during static initialisation; googletest takes ownership and deletes the environment
// itself.
TreeEnvironment* const g_pEnvironment =
    static_cast<TreeEnvironment*>(::testing::AddGlobalTestEnvironment(new TreeEnvironment));

}  // namespace

CResData& TreeTestPack() { return g_pEnvironment->m_Pack; }
