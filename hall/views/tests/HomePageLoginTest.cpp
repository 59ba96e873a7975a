/*
 * Drives the login auto-fill against pages from a local HTTP server, and checks from that server's
 * hit counts and query values what the browser really sent. Each test loads a page into a live web
 * view, asks for a fill and waits for the answer to come back through a callback. A fill that is
 * answered false must also leave no request behind. The portal address is read through a callable,
 * so a test can change it between fills. A separate table checks how an address is reduced to its
 * origin.
 */
#include "ViewsTestEnv.h"

#include "hall/program/GlobalUnits.h"
#include "hall/program/Globals.h"
#include "hall/views/HomePageLogin.h"
#include "hall/views/HtmlBrowerEx.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class HomePageLoginTest : public testing::Test {
protected:
    void SetUp() override {
        // The user field in one form, the password in the next; the second form is the one sent.
        site.Page("/split", "<html><head><title>Split</title></head><body>"
                            "<form action='/first' method='get'><input name='username'></form>"
                            "<form action='/second' method='get'><input name='other' value='x'>"
                            "<input name='password' type='password'><input name='submit' type='submit'></form>"
                            "</body></html>");
        site.Page("/cases", "<html><head><title>Cases</title></head><body>"
                            "<form action='/second' method='get'><input name='UserName'><input name='Password'></form>"
                            "</body></html>");
        site.Page("/plain", "<html><head><title>Plain</title></head><body>no form</body></html>");
        site.Page("/first", "<html><head><title>First</title></head><body>first</body></html>");
        site.Page("/second", "<html><head><title>Second</title></head><body>second</body></html>");
        view = std::make_unique<CHtmlBrowerEx>();
        view->resize(400, 300);
        view->show();
        view->EnableBrowser(true);
        // The address is handed over as a callable that reads the member, so assigning portal
        // later changes what the next fill sees.
        login = std::make_unique<CHomePageLogin>(view.get(), [this] { return portal; });
        QObject::connect(view.get(), &QWebEngineView::loadFinished, [this](bool) { ++loads; });
    }

    // Until the page has loaded whole (its forms are there).
    bool Open(const std::string& path, const char* title) {
        // The count is taken before navigating, so a load that finished earlier can't satisfy the
        // wait; the title then tells that the finished load is the wanted page.
        const int before = loads;
        return view->Navigate(site.Url(path).c_str()) &&
               WaitFor([&] { return loads > before && view->title() == title; });
    }
    // Turns the callback's answer into a return value by running the event loop for up to 10
    // seconds. An empty result means that no answer came, and it equals neither true nor false, so
    // both kinds of expectation fail on it.
    std::optional<bool> Fill(const char* account, const char* password) {
        std::optional<bool> result;
        login->AutoFillLoginForm(account, password, [&](bool filled) { result = filled; });
        WaitFor([&] { return result.has_value(); }, 10000);
        return result;
    }

    Site site;
    // Initialised from site, which must therefore stay declared above it.
    std::string portal = site.Url("/");
    std::unique_ptr<CHtmlBrowerEx> view;
    // Declared after the view it points to, so it is destroyed first.
    std::unique_ptr<CHomePageLogin> login;
    int loads = 0;
};

}  // namespace

TEST_F(HomePageLoginTest, FieldsInTwoFormsAreFilledAndTheSecondFormIsSubmitted) {
    ASSERT_TRUE(Open("/split", "Split"));
    // Quotes and script in the values stay values.
    const char* account = "张三\"');window.hacked=1;//";
    EXPECT_EQ(Fill(account, "pa'ss\"word"), true);
    ASSERT_TRUE(WaitFor([&] { return view->title() == "Second"; }));
    // The user name was filled into the first form, yet only the second form may be sent, so
    // /first stays unrequested.
    EXPECT_EQ(site.Hits("/first"), 0);
    EXPECT_EQ(site.Param("/second", "password"), "pa'ss\"word");
    EXPECT_EQ(site.Param("/second", "other"), "x");
}

TEST_F(HomePageLoginTest, NamesMustMatchExactlyAndAPageWithoutFormsIsNotFilled) {
    ASSERT_TRUE(Open("/cases", "Cases"));
    EXPECT_EQ(Fill("user", "secret"), false);
    ASSERT_TRUE(Open("/plain", "Plain"));
    EXPECT_EQ(Fill("user", "secret"), false);
    // A submission would arrive after the answer, so the loop runs on before the hits are counted.
    // The form on /cases posts to /second, which makes that count the proof.
    Settle(300);
    EXPECT_EQ(site.Hits("/second"), 0);
}

TEST_F(HomePageLoginTest, OnlyAPageOfThePortalsOriginGetsTheLogin) {
    // The same form on another port of the same host is another origin.
    Site other;
    other.Page("/split", "<html><head><title>Split</title></head><body>"
                         "<form action='/second' method='get'><input name='username'>"
                         "<input name='password' type='password'></form></body></html>");
    // Open() builds its addresses from site, so the load from the other server is waited for by
    // hand.
    const int before = loads;
    ASSERT_TRUE(view->Navigate(other.Url("/split").c_str()));
    ASSERT_TRUE(WaitFor([&] { return loads > before && view->title() == "Split"; }));
    EXPECT_EQ(Fill("user", "secret"), false);
    // Nor without a portal address, or with one that is no web address.
    ASSERT_TRUE(Open("/split", "Split"));
    // One loaded page serves all three addresses, since only the portal side of the comparison
    // changes.
    for (const char* address : {"", "file:///tmp/x.html", "about:blank"}) {
        portal = address;
        EXPECT_EQ(Fill("user", "secret"), false) << address;
    }
    Settle(300);
    EXPECT_EQ(other.Hits("/second"), 0);
    EXPECT_EQ(site.Hits("/second"), 0);
    // The portal's address names its origin whatever its path.
    portal = site.Url("/somewhere/else?x=1");
    // The positive case comes last because it submits the form, which would spoil the zero count
    // on /second above.
    EXPECT_EQ(Fill("user", "secret"), true);
}

// Scheme and host come out in lower case, and a port is dropped only when it is the scheme's
// default: 80 goes from http and 443 from https, while 8443 stays. An address without a scheme
// counts as http, and one that is not http or https gives an empty origin, which the empty address
// gives too.
TEST(HomePageOriginTest, OriginsAsPagesWriteThem) {
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1:8080/portal/", "http://127.0.0.1:8080"},
        {"HTTP://Portal.Example.TEST/", "http://portal.example.test"},
        {"http://127.0.0.1:80/", "http://127.0.0.1"},
        {"https://127.0.0.1:443/a", "https://127.0.0.1"},
        {"https://127.0.0.1:8443/a", "https://127.0.0.1:8443"},
        {"http://[::1]:81/", "http://[::1]:81"},
        {"127.0.0.1/", "http://127.0.0.1"},
        {"ftp://127.0.0.1/", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CHomePageLogin::OriginOf(c.url), c.origin) << c.url;
}
