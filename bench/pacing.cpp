/*
 * Times a run of 1 ms waits on the steady clock and compares it with the schedule.
 */
#include "bench/pacing.h"

#include <chrono>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "platform/wait.h"

namespace {

void sleep_1ms() {
#ifdef _WIN32
    Sleep(1);
#else
    timespec ms = {0, 1000000};
    nanosleep(&ms, nullptr);
#endif
}

}  // namespace

double pacing_ratio(int steps, bool naive) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        if (naive) sleep_1ms();
        else wait_ms(1);
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The divisor is the schedule in seconds: 2000 steps make 2.0, so 2.1 s gives 1.05.
    return took.count() / (steps / 1000.0);
}
