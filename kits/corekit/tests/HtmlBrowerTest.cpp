/*
 * Drives a real CHtmlBrower against a small HTTP server on the local machine and checks which
 * handlers run, in what order and with what texts. Recorder overrides the handlers, logs them and
 * cancels on demand; the fixture makes a fresh Site and Recorder for each test. Page events arrive
 * only while the Qt event loop runs, so the tests start an action and then pump events with
 * WaitFor until its effect shows. Where nothing should happen, Settle pumps for a fixed time
 * before the check.
 */
#include "kits/corekit/GbkText.h"
#include "kits/corekit/HtmlBrower.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Page text must be UTF-8 on the wire; narrow literals here are GBK.
std::string Utf8(const char16_t* text) {
    return QString::fromUtf16(text).toUtf8().toStdString();
}

// Declared ahead because Settle calls it. The default limit of 20 seconds stands here, as a
// default argument may be given only once.
bool WaitFor(const std::function<bool()>& done, int ms = 20000);

// Lets the event loop run for a while, for events that must not come.
void Settle(int ms) {
    // The condition never holds, so WaitFor runs its full time; its false result is expected.
    WaitFor([] { return false; }, ms);
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds without running
    // any events. The short sleep keeps the loop from using a whole processor.
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// The web engine needs one application object for the whole program.
class WebEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // Its sandbox cannot start as root (CI); ordinary users keep it.
        if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
        // Qt requires this attribute to be set before the application object is created.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // QApplication keeps references to argc and argv for its whole life, so they must outlast
        // this function.
        static int argc = 1;
        static char name[] = "corekit_web_tests";
        static char* argv[] = {name, nullptr};
        m_App = std::make_unique<QApplication>(argc, argv);
    }
    // Destroys the application while the program is still in order, rather than during the
    // teardown of static objects.
    void TearDown() override { m_App.reset(); }

private:
    std::unique_ptr<QApplication> m_App;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so nothing here deletes it.
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new WebEnvironment);

// The pages of a small local site.
class Site {
public:
    Site() {
        httplib::Server& routes = m_Server.Routes();
        // The mouse tests rely on this layout: the link covers 0 to 300 across and 0 to 100 down,
        // and the plain block starts at 200 down. So (50, 50) hits the link and (50, 250) does
        // not. The script raises an error on purpose-built content, and the load must still
        // complete.
        routes.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Utf8(
                u"<html><head><title>首页</title></head><body style='margin:0'>"
                u"<a id='two' href='/two' target='_blank' style='display:block;position:absolute;left:0;top:0;"
                u"width:300px;height:100px;background:#ccc'>two</a>"
                u"<div style='position:absolute;left:0;top:200px;width:300px;height:100px'>plain</div>"
                u"<script>undefinedFunction();</script></body></html>"),
                "text/html; charset=utf-8");
        });
        routes.Get("/two", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Two</title></head><body>two</body></html>", "text/html");
        });
        // Sends its headers, then nothing, until the client goes or the site stops.
        routes.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            // Returning true without writing keeps the response open. The provider is then called
            // again, about every 10 ms, until the server stops or the client has gone; done() ends
            // the response.
            res.set_chunked_content_provider("text/html", [this](std::size_t, httplib::DataSink& sink) {
                if (m_Server.Stopping() || !sink.is_writable()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return true;
            });
        });
        EXPECT_TRUE(m_Server.Start());
    }
    std::string Url(const std::string& path) const { return m_Server.Url(path); }

private:
    LoopbackHttpServer m_Server;
};

// A view that writes down every event it gets and can be told to cancel.
class Recorder : public CHtmlBrower {
public:
    std::vector<std::string> events;
    std::string cancelNavigationTo;
    bool cancelNewWindow = false;
    bool cancelClosing = false;
    std::string status;
    std::string title;
    int documents = 0;
    // -1 means no report yet, so a test can tell a reported 0 from silence.
    int back = -1;
    int forward = -1;

    int Count(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 matches only at the start of the event; each match adds 1.
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }

protected:
    void OnNavigateComplete2(const char* url) override { events.push_back(std::string("navigated ") + url); }
    void OnBeforeNavigate2(const char* url, BOOL* cancel) override {
        events.push_back(std::string("before ") + url);
        // The whole address must match, so other navigations go through while one is blocked.
        if (!cancelNavigationTo.empty() && std::string(url) == cancelNavigationTo) *cancel = TRUE;
    }
    void OnStatusTextChange(const char* text) override {
        status = text;
        events.push_back(std::string("status ") + text);
    }
    void OnCommandStateChange(long command, BOOL enable) override {
        (command == CSC_NAVIGATEBACK ? back : forward) = enable ? 1 : 0;
    }
    void OnDownloadComplete() override { events.push_back("loaded"); }
    void OnTitleChange(const char* text) override { title = text; }
    void OnNewWindow2(const char* url, BOOL* cancel) override {
        events.push_back(std::string("newwindow ") + url);
        if (cancelNewWindow) *cancel = TRUE;
        // The base version does nothing, so the cancel flag set above stands.
        CHtmlBrower::OnNewWindow2(url, cancel);
    }
    void OnDocumentComplete(const char* url) override {
        ++documents;
        events.push_back(std::string("complete ") + url);
    }
    void OnWindowClosing(BOOL, BOOL* cancel) override {
        events.push_back("closing");
        if (cancelClosing) *cancel = TRUE;
    }
};

class HtmlBrowerTest : public testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<Recorder>();
        view->resize(400, 400);
        view->show();
        // A view starts switched off, and Navigate would return false without this.
        view->EnableBrowser(true);
    }
    void TearDown() override { view.reset(); }

    bool Open(const std::string& path) {
        // Counting from the current number keeps a page completed earlier from ending the wait. If
        // Navigate refuses, the wait is skipped and Open fails at once.
        int before = view->documents;
        return view->Navigate(site.Url(path).c_str()) && WaitFor([&] { return view->documents > before; });
    }
    // Moves the pointer over the page, as a user's mouse would.
    void MoveMouse(QPoint at) {
        // The web engine takes its input in an inner widget, which the view names as its focus
        // proxy; the view itself is the fallback.
        QWidget* target = view->focusProxy() ? view->focusProxy() : view.get();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
    }
    void Click(QPoint at) {
        QWidget* target = view->focusProxy() ? view->focusProxy() : view.get();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // On the press the left button counts as held; on the release it is the cause of the
            // event but no longer held.
            QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
    }

    // Declared before the view, so it is destroyed after it and the server outlasts its client.
    Site site;
    std::unique_ptr<Recorder> view;
};

}  // namespace

TEST_F(HtmlBrowerTest, NavigationEventsHistoryAndTitle) {
    ASSERT_TRUE(Open("/"));
    const std::string home = site.Url("/");
    // Before, then navigated, loaded and complete, in that order.
    std::vector<std::string> expected = {"before " + home, "navigated " + home, "loaded", "complete " + home};
    std::vector<std::string> navigation;
    for (const auto& e : view->events) {
        // Status texts depend on where the pointer happens to be, so they are left out of the
        // order check.
        if (e.rfind("status ", 0) != 0) navigation.push_back(e);
    }
    EXPECT_EQ(navigation, expected);
    EXPECT_EQ(view->title, "首页");  // handed over in the hall's code page
    // Both directions are reported as impossible after the first page, rather than left at -1.
    EXPECT_EQ(view->back, 0);
    EXPECT_EQ(view->forward, 0);
    EXPECT_EQ(std::string(view->GetLocationURL().constData()), home);

    ASSERT_TRUE(Open("/two"));
    EXPECT_EQ(view->title, "Two");
    // No further wait is needed: the view updates the command state before it reports the document
    // complete, which is what Open waits for.
    EXPECT_EQ(view->back, 1);
    EXPECT_EQ(view->forward, 0);

    view->GoBack();
    // Title and history state arrive through separate signals, so both are part of the condition.
    ASSERT_TRUE(WaitFor([&] { return view->title == "首页" && view->forward == 1; }));
    EXPECT_EQ(view->back, 0);
    view->GoForward();
    ASSERT_TRUE(WaitFor([&] { return view->title == "Two" && view->forward == 0; }));
    EXPECT_EQ(view->back, 1);

    // Refresh keeps address and title, so only a new completed document shows that it worked.
    int documents = view->documents;
    view->Refresh();
    ASSERT_TRUE(WaitFor([&] { return view->documents > documents; }));
    EXPECT_EQ(std::string(view->GetLocationURL().constData()), site.Url("/two"));
}

TEST_F(HtmlBrowerTest, CancelledNavigationKeepsThePage) {
    ASSERT_TRUE(Open("/"));
    view->cancelNavigationTo = site.Url("/two");
    view->events.clear();
    // Navigate still returns true, as the veto comes later, when the page asks before loading.
    ASSERT_TRUE(view->Navigate(site.Url("/two").c_str()));
    ASSERT_TRUE(WaitFor([&] { return view->Count("before ") == 1; }));
    Settle(500);  // a load that should not happen gets its chance to show
    EXPECT_EQ(view->Count("complete "), 0);
    EXPECT_EQ(std::string(view->GetLocationURL().constData()), site.Url("/"));
}

TEST_F(HtmlBrowerTest, StopEndsALoadWithoutACompleteDocument) {
    ASSERT_TRUE(Open("/two"));
    view->events.clear();
    ASSERT_TRUE(view->Navigate(site.Url("/hang").c_str()));
    ASSERT_TRUE(WaitFor([&] { return view->Count("before ") == 1; }));
    Settle(300);
    // The server has sent only headers, so neither success nor failure may have been reported yet.
    EXPECT_EQ(view->Count("loaded"), 0);  // still loading
    view->Stop();
    // A stopped load finishes as unsuccessful: the view reports the end of the download but no
    // completed document.
    ASSERT_TRUE(WaitFor([&] { return view->Count("loaded") == 1; }, 5000));
    EXPECT_EQ(view->Count("complete "), 0);
}

TEST_F(HtmlBrowerTest, SwitchedOffViewRefusesToNavigate) {
    view->EnableBrowser(false);
    EXPECT_FALSE(view->Navigate(site.Url("/").c_str()));
    view->EnableBrowser(true);
    EXPECT_FALSE(view->Navigate(""));
    EXPECT_FALSE(view->Navigate(nullptr));
    // The refused calls never reached the page, so not even a "before" event was logged.
    EXPECT_TRUE(view->events.empty());
}

TEST_F(HtmlBrowerTest, HoveredLinkBecomesTheStatusText) {
    ASSERT_TRUE(Open("/"));
    // The move is repeated on every round, as the page may not react to the pointer at once after
    // loading. The condition doubles as the action.
    ASSERT_TRUE(WaitFor([&] {
        MoveMouse(QPoint(50, 50));
        return view->status == site.Url("/two");
    }));
    // Moving to the plain block must clear the text, which shows that leaving a link is reported
    // too.
    ASSERT_TRUE(WaitFor([&] {
        MoveMouse(QPoint(50, 250));
        return view->status.empty();
    }));
}

TEST_F(HtmlBrowerTest, NewWindowRequestCanBeCancelledOrOpensInPlace) {
    ASSERT_TRUE(Open("/"));
    view->cancelNewWindow = true;
    // Clicks repeat until one is answered. With cancel set, further requests change nothing on the
    // page.
    ASSERT_TRUE(WaitFor([&] {
        Click(QPoint(50, 50));
        return view->Count("newwindow ") > 0;
    }));
    EXPECT_EQ(view->events.back(), "newwindow " + site.Url("/two"));
    Settle(500);
    EXPECT_EQ(view->title, "首页");

    view->cancelNewWindow = false;  // the base handling: the page opens in this view
    // Clicking stops as soon as a new request is counted, so no stray click lands on the page that
    // opens; the wait then goes on for its title.
    int asked = view->Count("newwindow ");
    ASSERT_TRUE(WaitFor([&] {
        if (view->Count("newwindow ") == asked) Click(QPoint(50, 50));
        return view->title == "Two";
    }));
}

TEST_F(HtmlBrowerTest, ScriptCloseRequestCanBeRefused) {
    ASSERT_TRUE(Open("/two"));
    view->cancelClosing = true;
    view->ExecScript("window.close()");
    // The script call returns at once; the close request comes later, through the event loop.
    ASSERT_TRUE(WaitFor([&] { return view->Count("closing") == 1; }, 5000));
    Settle(200);
    EXPECT_TRUE(view->isVisible());

    view->cancelClosing = false;  // the base handling closes the view
    view->ExecScript("window.close()");
    ASSERT_TRUE(WaitFor([&] { return view->Count("closing") == 2; }, 5000));
    // Needs no wait: the view closes in the same slot that calls the handler, before WaitFor looks
    // at the count again.
    EXPECT_FALSE(view->isVisible());
}

TEST_F(HtmlBrowerTest, ScriptRunsInThePageAndReportsItsResult) {
    ASSERT_TRUE(Open("/"));
    QVariant result;
    bool done = false;
    // The callback writes to locals of this test, so the test must wait for it before they go out
    // of scope. The expected text is the title, a bar and 6 * 7 = 42.
    view->ExecScript("document.title + '|' + (6 * 7)", [&](const QVariant& value) {
        result = value;
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_EQ(result.toString(), QString::fromUtf16(u"首页|42"));

    // Script in the hall's code page reaches the page intact.
    done = false;
    // The script's last expression is its result, so the title is read back after being set.
    view->ExecScript("document.title = '标题'; document.title", [&](const QVariant& value) {
        result = value;
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_EQ(result.toString(), QString::fromUtf16(u"标题"));

    // A result that comes back after its view is gone is dropped.
    bool late = false;
    view->ExecScript("1", [&](const QVariant&) { late = true; });
    // No events run between the call and this line, so the result cannot arrive before the view is
    // destroyed.
    view.reset();
    Settle(500);
    EXPECT_FALSE(late);
}
