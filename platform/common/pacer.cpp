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

int64_t deadline_us;
bool pacing;

}  // namespace

void wait_ms(uint16_t ms) {
    if (ms == 0) return;
    int64_t now = backend_now_us();
    if (!pacing || now - deadline_us > LATE_LIMIT_US) deadline_us = now;
    pacing = true;
    deadline_us += static_cast<int64_t>(static_cast<uint32_t>(ms) * 1000u);
    while (now < deadline_us) {
        backend_sleep_us(deadline_us - now);
        now = backend_now_us();
    }
}
