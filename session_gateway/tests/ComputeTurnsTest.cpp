// Compute tries get the library lock in the order they asked for it.
#include "session_gateway/ComputeTurns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(ComputeTurnsTest, WaitersAreServedInTheOrderTheyCame) {
    CComputeTurns turns;
    turns.Wait();  // the turn is taken: everyone after this waits in line
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            turns.Wait();
            {
                std::lock_guard<std::mutex> guard(lock);
                order.push_back(i);
            }
            turns.Done();
        });
        // Long enough for the thread to stand in line before the next one comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    turns.Done();
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Free again: a new arrival goes straight in.
    turns.Wait();
    turns.Done();
}

}  // namespace
