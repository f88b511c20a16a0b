// The clock and the sleep of the shared wait: the performance counter and
// a high-resolution waitable timer (Sleep's default granularity of about
// 15.6 ms would make a 1 ms wait take 16).
#include <windows.h>
#include <mmsystem.h>

#include "platform/common/backend.h"
#include "platform/common/console_buffered.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

HANDLE timer;
int64_t frequency;  // of the performance counter, fixed at boot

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
}

}  // namespace

int64_t backend_now_us() {
    if (frequency == 0) start();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    // In two parts, so that the product cannot overflow.
    return t.QuadPart / frequency * 1000000 + t.QuadPart % frequency * 1000000 / frequency;
}

bool backend_sleep_us(int64_t us) {
    common_console_before_wait();
    LARGE_INTEGER due;
    due.QuadPart = -us * 10;  // relative, in 100 ns
    if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
    else
        Sleep(static_cast<DWORD>((us + 999) / 1000));
    return false;
}
