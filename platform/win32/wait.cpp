// Waits paced against one running deadline on the performance counter,
// slept on a high-resolution waitable timer: Sleep's default granularity
// of about 15.6 ms would make a 1 ms wait take 16.
#include <windows.h>
#include <mmsystem.h>

#include "platform/wait.h"
#include "platform/console_held.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Later than this, the process was starved: start the pace anew instead
// of racing through the missed steps.
const int64_t LATE_LIMIT_MS = 250;

int64_t frequency;
int64_t deadline;  // in counter ticks
HANDLE timer;

int64_t now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

void start() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency = f.QuadPart;
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                   TIMER_ALL_ACCESS);
    if (!timer) {
        // Before Windows 10 1803: a plain timer at the finest system period.
        timeBeginPeriod(1);
        timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
    deadline = now();
}

void sleep_ticks(int64_t ticks) {
    LARGE_INTEGER due;
    due.QuadPart = -(ticks * 10000000 / frequency);  // relative, in 100 ns
    if (due.QuadPart == 0) due.QuadPart = -1;
    if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
    else
        Sleep(static_cast<DWORD>(ticks * 1000 / frequency));
}

}  // namespace

void wait_ms(uint16_t ms) {
    if (ms == 0) return;
    console_before_wait();
    if (frequency == 0) start();
    int64_t t = now();
    if (t - deadline > LATE_LIMIT_MS * frequency / 1000) deadline = t;
    deadline += ms * frequency / 1000;
    while (t < deadline) {
        sleep_ticks(deadline - t);
        t = now();
    }
}
