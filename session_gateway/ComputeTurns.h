#pragma once
// The order in which compute tries of several design applications get the library lock: first
// come, first served. The lock alone lets a thread that arrives late pass ones that wait, so with
// 16 applications computing one of them could wait several rounds; in turns, no try waits longer
// than one try of each application ahead of it.

#include <condition_variable>
#include <deque>
#include <mutex>

class CComputeTurns {
public:
    // Returns when it is the calling thread's turn.
    void Wait();
    // Hands the turn to the next in line.
    void Done();

private:
    struct Waiter {
        std::condition_variable wake;
        bool go = false;
    };
    std::mutex m_lock;
    std::deque<Waiter*> m_line;
    bool m_busy = false;
};
