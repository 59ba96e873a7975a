#pragma once
// Shared pieces of the view tests: one application for the web engine, a small local site on
// 127.0.0.1, waiting on the event loop, and the skin pack of the build.

#include "LoopbackHttpServer.h"

#include <QPoint>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class QWidget;

// Runs the event loop until done() or ms have passed; false on time-out.
bool WaitFor(const std::function<bool()>& done, int ms = 20000);
// Lets the event loop run for a while, for events that must not come.
void Settle(int ms);

// Page text must be UTF-8 on the wire; narrow literals here are GBK.
std::string Utf8(const char16_t* text);

// Loads <bin>/Res/Frame.dat as the hall's skin while it lives (none when `load` is false).
class SkinScope {
public:
    explicit SkinScope(bool load = true);
    ~SkinScope();
    bool Loaded() const;
};

// Pages by path; a page's body is served as UTF-8 HTML.
class Site {
public:
    Site();
    void Page(const std::string& path, const std::string& html);
    std::string Url(const std::string& path) const;
    int Hits(const std::string& path);
    // A query value of the last request for the path ("" when none).
    std::string Param(const std::string& path, const std::string& key);

private:
    std::mutex m_Lock;
    std::map<std::string, std::string> m_Pages;
    std::map<std::string, int> m_Hits;
    std::map<std::string, std::multimap<std::string, std::string>> m_Params;
    // Last, so it stops before the pages its handler reads go.
    LoopbackHttpServer m_Server;
};

// Pointer events as a user's mouse makes them, sent to the widget (a web view's input proxy).
void MouseMove(QWidget* widget, QPoint at);
void MouseClick(QWidget* widget, QPoint at);
