/*
 * Drives CServiceThread through start, run and stop with a small worker whose mode picks how its
 * body behaves: ending at once, repeating, waiting, spinning, stopping itself or throwing. Each
 * test starts the worker, follows it by polling its counters or IsRuning(), then stops it or lets
 * it end and checks the outcome. The counters are atomic because the worker's thread writes them
 * while the test's thread reads them, and an exact count means something only once the run is
 * over.
 */
#include "kits/corekit/ServiceThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A worker whose body is chosen by the test; it stops itself in its destructor as the hall's do.
class Worker : public CServiceThread {
public:
    enum class Mode { Once, Loop, LoopUntilStop, Block, SelfTerminate, Throw, SkipBody };
    explicit Worker(Mode mode) : m_Mode(mode) {}
    // Has to stop the thread here and not leave it to the base class: once this destructor has
    // finished, the counters and overrides the thread uses are gone.
    ~Worker() override { TerminateThread(0); }

    std::atomic<int> bodies{0};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<bool> release{false};
    std::atomic<bool> selfTerminateResult{false};

protected:
    bool OnThreadStratEvent() override {
        ++starts;
        return m_Mode != Mode::SkipBody;
    }
    bool OnThreadStopEvent() override {
        ++stops;
        return true;
    }
    bool ThreadBody() override {
        ++bodies;
        switch (m_Mode) {
        case Mode::Once:
        case Mode::SkipBody:
            return false;
        case Mode::Loop:
            std::this_thread::sleep_for(1ms);
            return true;
        case Mode::LoopUntilStop:
            // Waits ten seconds at most; a stop makes WaitForStop return true, so the body returns
            // false and is not repeated.
            return !WaitForStop(10000);
        case Mode::Block:
            while (!release.load()) std::this_thread::sleep_for(1ms);
            return false;
        case Mode::SelfTerminate:
            selfTerminateResult = TerminateThread(0);
            return true;  // the stop request still ends the run
        case Mode::Throw:
            throw std::runtime_error("body failed");
        }
        return false;
    }

private:
    Mode m_Mode;
};

// Polls for up to 2000 steps of 1 ms, so a worker that never ends fails the test after two seconds
// or more instead of hanging it.
bool WaitUntilIdle(CServiceThread& worker) {
    for (int i = 0; i < 2000 && worker.IsRuning(); ++i) std::this_thread::sleep_for(1ms);
    return !worker.IsRuning();
}

}  // namespace

TEST(ServiceThread, EachStartRunsTheBodyOnceWhenItReturnsFalse) {
    Worker worker(Worker::Mode::Once);
    EXPECT_TRUE(worker.TerminateThread(0));  // harmless before any start
    for (int i = 1; i <= 3; ++i) {
        // The hall's way of (re)starting a request thread.
        std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(worker.TerminateThread(0));
        ASSERT_TRUE(worker.StartThead());
        ASSERT_TRUE(WaitUntilIdle(worker));
        // These exact counts rest on the stop event having run before IsRuning() turns false.
        EXPECT_EQ(worker.bodies.load(), i);
        EXPECT_EQ(worker.starts.load(), i);
        EXPECT_EQ(worker.stops.load(), i);
    }
}

TEST(ServiceThread, BodyRepeatsUntilTerminateWhichJoins) {
    Worker worker(Worker::Mode::Loop);
    ASSERT_TRUE(worker.StartThead());
    EXPECT_FALSE(worker.StartThead());  // one run at a time
    while (worker.bodies.load() < 3) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(worker.IsRuning());
    EXPECT_TRUE(worker.TerminateThread(0));
    EXPECT_FALSE(worker.IsRuning());
    int after = worker.bodies.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.bodies.load(), after);  // joined: nothing runs any more
    EXPECT_EQ(worker.stops.load(), 1);
    EXPECT_TRUE(worker.StartThead());  // and it can start again
}

TEST(ServiceThread, StopWakesAWaitingBody) {
    Worker worker(Worker::Mode::LoopUntilStop);
    ASSERT_TRUE(worker.StartThead());
    while (worker.bodies.load() < 1) std::this_thread::sleep_for(1ms);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(worker.StopThread());
    // The body waits for ten seconds, so finishing in under five shows that the stop woke it and
    // the wait did not just run out.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_FALSE(worker.IsRuning());
}

TEST(ServiceThread, StopWithTimeOutLeavesABusyBodyAlone) {
    Worker worker(Worker::Mode::Block);
    ASSERT_TRUE(worker.StartThead());
    while (worker.bodies.load() < 1) std::this_thread::sleep_for(1ms);
    // The body looks only at release, so the 20 ms run out and the thread lives on, which also
    // blocks a new start.
    EXPECT_FALSE(worker.StopThread(20));
    EXPECT_TRUE(worker.IsRuning());
    EXPECT_FALSE(worker.StartThead());
    // Has to come before the endless wait below, which would otherwise never return.
    worker.release = true;
    EXPECT_TRUE(worker.StopThread(INFINITE));
    EXPECT_FALSE(worker.IsRuning());
}

TEST(ServiceThread, TerminateFromTheBodyItselfEndsTheRunWithoutDeadlock) {
    Worker worker(Worker::Mode::SelfTerminate);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_TRUE(WaitUntilIdle(worker));
    EXPECT_TRUE(worker.selfTerminateResult.load());
    EXPECT_EQ(worker.bodies.load(), 1);
    ASSERT_TRUE(worker.StartThead());  // the finished thread is reaped by the next start
    ASSERT_TRUE(WaitUntilIdle(worker));
    EXPECT_EQ(worker.bodies.load(), 2);
}

TEST(ServiceThread, AThrowingBodyEndsItsRunOnly) {
    Worker worker(Worker::Mode::Throw);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_TRUE(WaitUntilIdle(worker));
    // Getting as far as a second start shows the exception was caught: one that escaped a thread
    // would end the whole process.
    ASSERT_TRUE(worker.StartThead());
    ASSERT_TRUE(WaitUntilIdle(worker));
    EXPECT_EQ(worker.bodies.load(), 2);
}

TEST(ServiceThread, RefusedStartEventSkipsTheBody) {
    Worker worker(Worker::Mode::SkipBody);
    ASSERT_TRUE(worker.StartThead());
    ASSERT_TRUE(WaitUntilIdle(worker));
    EXPECT_EQ(worker.bodies.load(), 0);
    // The stop event still follows a start event that refused.
    EXPECT_EQ(worker.stops.load(), 1);
}

TEST(ServiceThread, DestroyingARunningWorkerStopsIt) {
    auto worker = std::make_unique<Worker>(Worker::Mode::LoopUntilStop);
    ASSERT_TRUE(worker->StartThead());
    while (worker->bodies.load() < 1) std::this_thread::sleep_for(1ms);
    worker.reset();  // must neither hang nor leave a thread behind (ASan/TSan would see it)
}
