// Waits paced against one running deadline on the monotonic clock.
#include <errno.h>
#include <time.h>

#include "platform/console_held.h"
#include "platform/wait.h"

namespace {

// Later than this, the process was stopped or starved: start the pace anew
// instead of racing through the missed steps.
const int64_t LATE_LIMIT_NS = 250 * 1000000LL;

int64_t now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int64_t deadline_ns;
bool pacing;

}  // namespace

void wait_ms(uint16_t ms) {
    if (ms == 0) return;
    console_before_wait();
    int64_t now = now_ns();
    if (!pacing || now - deadline_ns > LATE_LIMIT_NS) deadline_ns = now;
    pacing = true;
    deadline_ns += static_cast<int64_t>(ms) * 1000000LL;
    // Relative sleeps: a stop and continue (Ctrl-Z) ends one early, and the
    // loop sleeps what is left.
    while (now < deadline_ns) {
        int64_t left = deadline_ns - now;
        timespec span = {static_cast<time_t>(left / 1000000000LL),
                         static_cast<long>(left % 1000000000LL)};
        nanosleep(&span, nullptr);
        now = now_ns();
    }
}
