// Waits paced against one running deadline: what the steps cost between
// waits is taken off the next wait, and a sleep that ends late is made up
// by the ones after it, so the hour stays an hour.
// Only additions, subtractions and comparisons of 64-bit values: the DOS
// build links no arithmetic helpers.
#include "platform/common/backend.h"
#include "platform/wait.h"

namespace {

// Later than this, the process was stopped or starved: start the pace anew
// instead of racing through the missed steps.
const int64_t LATE_LIMIT_US = 250000;
// After a sleep the system held back (a hidden page's, woken at most once
// a minute), being late is its doing and is made up. Later than this, the
// machine itself slept: the pace starts anew.
const int64_t HELD_LATE_LIMIT_US = 75000000;

int64_t deadline_us;
bool pacing;
bool held;  // the last sleep was held back by the system

}  // namespace

void wait_ms(uint16_t ms) {
    if (ms == 0) return;
    int64_t now = backend_now_us();
    int64_t late = now - deadline_us;
    if (!pacing || late > HELD_LATE_LIMIT_US || (late > LATE_LIMIT_US && !held)) deadline_us = now;
    pacing = true;
    deadline_us += static_cast<int64_t>(static_cast<uint32_t>(ms) * 1000u);
    while (now < deadline_us) {
        held = backend_sleep_us(deadline_us - now);
        now = backend_now_us();
    }
}
