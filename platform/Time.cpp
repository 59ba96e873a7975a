/*
 * Gives tick counts, sleeping and local time text over the POSIX and standard clocks.
 */
#include "platform/Time.h"

#include <ctime>
#include <thread>
#include <chrono>

unsigned long long GetTickCount64()
{
    timespec ts{};
    // The monotonic clock ignores changes to the wall clock, so differences are elapsed time; 12 s
    // and 345678901 ns give 12345.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned long long>(ts.tv_sec) * 1000ull + static_cast<unsigned long long>(ts.tv_nsec) / 1000000ull;
}

// Keeps the low 32 bits, which wrap after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string FormatLocalTime(const char* strftimeFormat)
{
    if (!strftimeFormat || !*strftimeFormat)
        return {};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Grow until the text fits; strftime gives 0 both for "too small" and for an empty result.
    for (size_t size = 128; size <= 64 * 1024; size *= 4) {
        // The sizes tried are 128, 512, 2048, 8192 and 32768; a longer text comes back empty.
        std::string out(size, '\0');
        size_t n = std::strftime(out.data(), out.size(), strftimeFormat, &local);
        if (n > 0) {
            out.resize(n);
            return out;
        }
    }
    return {};
}
