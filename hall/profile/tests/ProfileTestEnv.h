#pragma once
// The profile tests' surroundings: one application object, the skin pack and Facekit from the
// build's program folder, region.db there as the work folder, and a few helpers.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <string>

std::string BinDir();
std::string HomeDir();
// Loads or drops the skin pack for the hall's windows.
void UseSkin(bool bLoaded);
// Runs the event loop until the condition holds or the time is up.
template <class Condition>
bool WaitFor(Condition condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}
void ProcessEvents();
