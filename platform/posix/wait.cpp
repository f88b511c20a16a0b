// The clock and the sleep of the shared wait: the monotonic clock and
// relative sleeps (a stop and continue, Ctrl-Z, ends one early, and the
// shared wait sleeps what is left).
#include <time.h>

#include "platform/common/backend.h"
#include "platform/common/console_buffered.h"

int64_t backend_now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

bool backend_sleep_us(int64_t us) {
    // Every text printed so far is on the screen while the run waits.
    common_console_before_wait();
    timespec span = {static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    nanosleep(&span, nullptr);
    return false;
}
