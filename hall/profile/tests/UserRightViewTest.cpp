/*
 * Drives the rights view inside its bar against a local HTTP server that counts requests for one
 * page. The server's port goes into an ini file first, then the test switches between two views
 * and watches the count rise. The handler runs on the server's thread, so the count is atomic.
 */
#include "hall/profile/CollocateBar.h"
#include "hall/profile/UserRightView.h"

#include "hall/views/SetRightBrower.h"

#include "ProfileTestEnv.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QWidget>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/Paths.h"

namespace {

// The rights page is made with its window, opens the configured page and asks for it again
// each time it is shown.
TEST(UserRightViewTest, OpensTheRightsPageAndRefreshesOnShow) {
    httplib::Server server;
    std::atomic<int> hits{0};
    server.Get("/right", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("<html><body>rights</body></html>", "text/html");
    });
    // Binding before listening yields the free port that the ini file needs.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });

    const std::string folder = HomeDir() + "/hall_profile_tests";
    ASSERT_TRUE(MakeFolders(folder));
    {
        // The inner scope closes and flushes the file before any view is made.
        std::ofstream ini(folder + "/AppConfig.ini", std::ios::binary);
        ini << "[PLAZA]\nRight=http://127.0.0.1:" << port << "/right\n";
    }
    {
        QWidget owner;
        owner.resize(500, 400);
        owner.show();
        CCollocateBar bar;
        bar.Create(&owner, QRect(0, 0, 117, 100));
        CUserRightView rights;
        CUserRightView other;
        bar.AddItem(&rights);
        bar.AddItem(&other);
        bar.SetItemRect(QRect(142, 34, 300, 300));
        EXPECT_EQ(rights.GetRightBrower(), nullptr);  // no web view before the first show
        ASSERT_TRUE(bar.SwitchTo(&rights));
        ASSERT_NE(rights.GetRightBrower(), nullptr);
        // The geometry is relative to the rights view, hence 0,0 although the item sits at 142,34.
        EXPECT_EQ(rights.GetRightBrower()->geometry(), QRect(0, 0, 300, 300));
        ASSERT_TRUE(WaitFor([&] { return hits.load() >= 1; }, 30000));
        ASSERT_TRUE(bar.SwitchTo(&other));
        // Read after switching away, so only a request made later can satisfy the last wait.
        const int before = hits.load();
        ASSERT_TRUE(bar.SwitchTo(&rights));
        EXPECT_TRUE(WaitFor([&] { return hits.load() > before; }, 30000));
    }
    // Ends the listening loop; without it the join would not return.
    server.stop();
    serving.join();
}

}  // namespace
