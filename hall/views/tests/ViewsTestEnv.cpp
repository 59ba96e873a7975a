/*
 * Supplies what the view tests share: the application object, event loop waiting, skin loading, a
 * small web site and synthetic mouse input. The application is created before the first test and
 * destroyed after the last, and widgets may exist only in between. Server handlers and test code
 * meet in the site's maps, so each access takes the same lock.
 */
#include "ViewsTestEnv.h"

#include "hall/program/Globals.h"
#include "kits/sharekit/ResData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

// The web engine needs one application object for the whole program.
class WebEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // Its sandbox cannot start as root (CI); ordinary users keep it.
        if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
        // Qt requires this attribute, and the engine needs its environment variables, before the
        // application object is constructed.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // are static.
        static int argc = 1;
        static char name[] = "hall_views_tests";
        static char* argv[] = {name, nullptr};
        m_App = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_App.reset(); }

private:
    std::unique_ptr<QApplication> m_App;
};

// Registered while globals are initialised, before the tests run. GoogleTest takes ownership of
// the object, so it must not be deleted here.
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new WebEnvironment);

// Loaded by the first scope that wants a skin and reused by later ones; scopes only set or clear
// the global pointer to it.
std::unique_ptr<CResData> g_Skin;

}  // namespace

// Tests the condition before the clock, so it is evaluated at least once even with a limit of 0.
// The condition may have side effects, such as sending a mouse event, and these repeat on every
// pass.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void Settle(int ms)
{
    // A condition that is never met makes the wait use up its whole time.
    WaitFor([] { return false; }, ms);
}

std::string Utf8(const char16_t* text)
{
    return QString::fromUtf16(text).toUtf8().toStdString();
}

SkinScope::SkinScope(bool load)
{
    // Cleared first, so a scope built with false hides a skin that an outer scope has set.
    g_GlobalUnits.m_pResData = nullptr;
    if (!load) return;
    if (!g_Skin) {
        g_Skin = std::make_unique<CResData>();
        const char* bin = std::getenv("VELK_BIN_DIR");
        g_Skin->LoadResFromData(std::string(bin != nullptr ? bin : ".") + "/Res/Frame.dat");
    }
    g_GlobalUnits.m_pResData = g_Skin.get();
}

SkinScope::~SkinScope()
{
    // Sets null and does not bring back the pointer of an enclosing scope.
    g_GlobalUnits.m_pResData = nullptr;
}

bool SkinScope::Loaded() const
{
    return g_GlobalUnits.m_pResData != nullptr && g_GlobalUnits.m_pResData->IsLoaded();
}

Site::Site()
{
    // One route catches every GET. The hit is counted before the page is looked up, so requests
    // answered with 404 count too, and the stored query values are replaced by those of the newest
    // request.
    m_Server.Routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Hits[req.path];
        m_Params[req.path] = std::multimap<std::string, std::string>(req.params.begin(), req.params.end());
        auto it = m_Pages.find(req.path);
        if (it == m_Pages.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second, "text/html; charset=utf-8");
    });
    // Started last, once the handler is in place.
    EXPECT_TRUE(m_Server.Start());
}

std::string Site::Param(const std::string& path, const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Indexing adds an empty entry for a path that was never requested, so the lookup then finds
    // nothing and gives an empty string.
    auto& params = m_Params[path];
    auto it = params.find(key);
    return it != params.end() ? it->second : std::string();
}

void Site::Page(const std::string& path, const std::string& html)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Pages[path] = html;
}

std::string Site::Url(const std::string& path) const
{
    return m_Server.Url(path);
}

int Site::Hits(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Hits[path];
}

void MouseMove(QWidget* widget, QPoint at)
{
    // A web view takes its input through a child widget set as its focus proxy, so events sent to
    // the view itself would miss the page. Other widgets get the event directly.
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    QMouseEvent move(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
}

void MouseClick(QWidget* widget, QPoint at)
{
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
}
