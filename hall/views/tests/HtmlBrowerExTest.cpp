/*
 * Exercises the embedded browser view with real pages, mouse events and scripts, and the window
 * that hosts such a view for the rights page. The view tests follow one path: hovering a link
 * reports its address as status text, a click or script asks for a new window, and the view
 * cancels that window and loads the address itself. Sinks registered on the view record finished
 * documents and changes in the back and forward states. Because the engine works asynchronously,
 * results are awaited on the event loop, and a fixed pause precedes checks that nothing happened.
 */
#include "ViewsTestEnv.h"

#include "common/AppConfig.h"
#include "hall/views/HtmlBrowerEx.h"
#include "hall/views/SetRightBrower.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// A view whose handlers the test can drive as the web engine does.
class Probe : public CHtmlBrowerEx {
public:
    void Status(const char* text) { OnStatusTextChange(text); }
    // Starts from FALSE, so a TRUE result can only have been set by the handler.
    BOOL NewWindow(const char* url) {
        BOOL cancel = FALSE;
        OnNewWindow2(url, &cancel);
        return cancel;
    }
};

// Counts finished documents and, on request, unregisters itself in the middle of the call, which
// the view has to survive.
struct CountingDocumentSink : IDocumentCompleteSink {
    CHtmlBrowerEx* view = nullptr;
    bool removeItself = false;
    int calls = 0;
    bool OnDocumentComplete() override {
        ++calls;
        if (removeItself) view->SetDocumentCompleteSink(nullptr);
        return true;
    }
};

// Holds the last reported state of each command: -1 for not reported yet, 0 for disabled, 1 for
// enabled.
struct StateSink : ICommandStateChangeSink {
    int back = -1;
    int forward = -1;
    bool OnCommandStateChange(long command, BOOL enable) override {
        (command == CSC_NAVIGATEBACK ? back : forward) = enable ? 1 : 0;
        return true;
    }
};

class HtmlBrowerExTest : public testing::Test {
protected:
    void SetUp() override {
        site.Page("/", Utf8(u"<html><head><title>首页</title></head><body style='margin:0'>"
                            u"<a id='two' href='/two' target='_blank' style='display:block;position:absolute;"
                            u"left:0;top:0;width:300px;height:100px;background:#ccc'>two</a>"
                            u"<div style='position:absolute;left:0;top:200px;width:300px;height:100px'>plain</div>"
                            u"<script>undefinedFunction();</script></body></html>"));
        site.Page("/two", "<html><head><title>Two</title></head><body>two</body></html>");
        // A link whose click opens another address than its own.
        site.Page("/script", "<html><head><title>Script</title></head><body style='margin:0'>"
                             "<a href='/two' target='_blank' onclick=\"window.open('/three');return false;\" "
                             "style='display:block;position:absolute;left:0;top:0;width:300px;height:100px'>two</a>"
                             "</body></html>");
        site.Page("/three", "<html><head><title>Three</title></head><body>three</body></html>");
        view = std::make_unique<Probe>();
        view->resize(400, 400);
        view->show();
        view->EnableBrowser(true);
        // Connected after the view's own handling, so a count means the view's events have run.
        QObject::connect(view.get(), &QWebEngineView::loadFinished, [this](bool) { ++loads; });
    }

    // Waits for a new finished load as well as the address, because the address alone could
    // already match when the same page is opened again.
    bool Open(const std::string& path) {
        const std::string url = site.Url(path);
        const int before = loads;
        return view->Navigate(url.c_str()) &&
               WaitFor([&] { return loads > before && view->GetLocationURL().toStdString() == url; });
    }

    // Runs a script and waits up to 10 seconds for its value. On a time-out the returned QVariant
    // is invalid, so converting it gives an empty string or false.
    QVariant Evaluate(const char* script) {
        QVariant result;
        bool done = false;
        view->ExecScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        WaitFor([&] { return done; }, 10000);
        return result;
    }

    Site site;
    std::unique_ptr<Probe> view;
    int loads = 0;
};

}  // namespace

TEST_F(HtmlBrowerExTest, NewWindowLinkOpensInTheSameViewAfterHovering) {
    ASSERT_TRUE(Open("/"));
    // The move is sent again on each pass of the wait, since one sent before the page handles
    // input would be lost. It ends when the link's address has arrived as status text.
    ASSERT_TRUE(WaitFor([&] {
        MouseMove(view.get(), QPoint(50, 50));
        return view->GetLastUrl() == site.Url("/two");
    }));
    ASSERT_TRUE(WaitFor([&] {
        // The title guard stops the clicking once the second page is shown, so no further click
        // lands there.
        if (view->title() != "Two") MouseClick(view.get(), QPoint(50, 50));
        return view->title() == "Two";
    }));
    EXPECT_EQ(view->GetLocationURL().toStdString(), site.Url("/two"));
}

TEST_F(HtmlBrowerExTest, StatusTextKeepsOnlyWebAddresses) {
    struct Case {
        const char* text;
        const char* kept;
    } cases[] = {
        {"http://127.0.0.1/a", "http://127.0.0.1/a"},
        {"https://127.0.0.1/b", "https://127.0.0.1/b"},
        {"ftp://127.0.0.1/c", "ftp://127.0.0.1/c"},
        {"HTTP://127.0.0.1/A", ""},  // the scheme is matched case-sensitively
        {"about:blank", ""},
        {" http://127.0.0.1/", ""},  // only at the first character
        {"完成", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        // A valid address is stored first, so an empty result shows that the rejected text cleared
        // it and did not merely leave it unset.
        view->Status("http://127.0.0.1/before");
        view->Status(c.text);
        EXPECT_EQ(view->GetLastUrl(), c.kept) << (c.text ? c.text : "(null)");
    }
}

TEST_F(HtmlBrowerExTest, NewWindowRequestIsAlwaysCancelledAndOpensTheAddressAskedFor) {
    ASSERT_TRUE(Open("/two"));
    // Only web addresses are opened.
    for (const char* asked : {"about:blank", "javascript:alert(1)", "file:///etc/passwd", ""}) {
        // The hovered link is set to a page that would load, so falling back to it for a refused
        // address would show up as a hit on /three.
        view->Status(site.Url("/three").c_str());
        EXPECT_TRUE(view->NewWindow(asked)) << asked;
    }
    // A wrongly started load needs time to reach the server before its absence means anything.
    Settle(500);
    EXPECT_EQ(site.Hits("/three"), 0);
    EXPECT_EQ(view->title(), "Two");

    view->Status(site.Url("/two").c_str());  // the hovered link is not what was asked for
    EXPECT_TRUE(view->NewWindow(site.Url("/three").c_str()));
    ASSERT_TRUE(WaitFor([&] { return view->title() == "Three"; }));
}

TEST_F(HtmlBrowerExTest, AScriptOpeningAWindowGetsItsOwnAddressNotTheHoveredLink) {
    ASSERT_TRUE(Open("/script"));
    ASSERT_TRUE(WaitFor([&] {
        MouseMove(view.get(), QPoint(50, 50));
        return view->GetLastUrl() == site.Url("/two");
    }));
    // Clicked again only while no load has started: each click asks for a new window.
    ASSERT_TRUE(WaitFor([&] {
        if (site.Hits("/three") == 0) MouseClick(view.get(), QPoint(50, 50));
        return view->title() == "Three";
    }));
    // The link's own address is /two and its click handler opens /three, so a hit on /two would
    // mean that the hovered address was used.
    EXPECT_EQ(site.Hits("/two"), 0);
}

TEST_F(HtmlBrowerExTest, ScriptErrorsAreSwallowedAndScriptCannotCloseTheView) {
    ASSERT_TRUE(Open("/"));
    // The handler is installed once the navigation completes.
    ASSERT_TRUE(WaitFor([&] { return Evaluate("typeof window.onerror").toString() == "function"; }, 10000));
    // A true return from window.onerror tells the browser that the error has been handled.
    EXPECT_TRUE(Evaluate("window.onerror('boom', 'x', 1)").toBool());

    view->ExecScript("window.close()");
    Settle(500);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->title(), QString::fromUtf16(u"首页"));
}

TEST_F(HtmlBrowerExTest, SinksHearCompletedDocumentsAndCommandStates) {
    // Without sinks only the base handling runs.
    ASSERT_TRUE(Open("/two"));

    CountingDocumentSink documents;
    documents.view = view.get();
    StateSink states;
    EXPECT_EQ(view->SetDocumentCompleteSink(&documents), &documents);
    view->SetCommandStateChangeSink(&states);
    ASSERT_TRUE(Open("/three"));
    // Back becomes available because /two is already in the history when /three opens.
    ASSERT_TRUE(WaitFor([&] { return documents.calls == 1 && states.back == 1; }));
    Settle(200);
    EXPECT_EQ(documents.calls, 1);
    // Compared with 1 and not with 0, because the state may still be -1 if forward was never
    // reported.
    EXPECT_NE(states.forward, 1);

    // The history is /two then /three, so one step back reaches its first entry: back turns off
    // and forward turns on.
    view->GoBack();
    ASSERT_TRUE(WaitFor([&] { return states.forward == 1 && states.back == 0; }));

    // A sink may remove itself from inside its own call.
    documents.removeItself = true;
    const int before = documents.calls;
    ASSERT_TRUE(Open("/"));
    ASSERT_TRUE(WaitFor([&] { return documents.calls == before + 1; }));
    // A second document completes after the removal; the count staying at before + 1 shows that
    // the sink is no longer called.
    ASSERT_TRUE(Open("/two"));
    Settle(300);
    EXPECT_EQ(documents.calls, before + 1);

    view->SetCommandStateChangeSink(nullptr);
    // Reset to the unreported mark, so a late call to the removed sink would be seen.
    states.back = -1;
    ASSERT_TRUE(Open("/three"));
    Settle(200);
    EXPECT_EQ(states.back, -1);
}

TEST(SetRightBrowerTest, ReadsTheRightsPageAddressAndFillsItsWindow) {
    const std::string ini = GetAppConfigPath();
    ASSERT_FALSE(ini.empty());
    // Drops the last path component to get the directory, so /a/b/c.ini gives /a/b. The folder
    // must exist before the ini file can be written.
    QDir().mkpath(QString::fromStdString(ini).section('/', 0, -2));
    // The first window must find no stored address, whatever an earlier run left behind.
    QFile::remove(QString::fromStdString(ini));
    {
        CSetRightBrower empty;
        EXPECT_STREQ(empty.m_szRightUrl, "");
        EXPECT_TRUE(empty.m_Browser.IsBrowserEnabled());
    }
    struct Case {
        std::string stored;
        std::string kept;
    } cases[] = {
        {"http://127.0.0.1/right", "http://127.0.0.1/right"},
        {"", ""},
        {std::string(300, 'a'), std::string(259, 'a')},
    };
    for (const Case& c : cases) {
        // Written before the window is constructed, because the address is checked straight after
        // construction with no further call to load it.
        WritePrivateProfileString(SECTION_PLAZA, KEY_PLAZA_RIGHT, c.stored.c_str(), ini.c_str());
        CSetRightBrower host;
        EXPECT_EQ(std::string(host.m_szRightUrl), c.kept);
        EXPECT_TRUE(host.m_Browser.GetLocationURL().isEmpty());  // it does not navigate
        host.resize(320, 200);
        host.show();
        EXPECT_EQ(host.m_Browser.geometry(), QRect(0, 0, 320, 200));
    }
    QFile::remove(QString::fromStdString(ini));
}
