// What each back end gives the one shared wait (platform/common/pacer.cpp): its
// clock and its sleep. The pacing rule itself is written once.
#pragma once
#include <stdint.h>

// A clock that never goes back, in microseconds from any start.
int64_t common_pacer_now_us();

// Sleeps about `us` microseconds (more than 0). It may end early or late:
// the shared wait looks at the clock again and sleeps what is left. Gives
// true where the system held the sleep back on purpose (a hidden page's
// timers, woken once a second or once a minute): its lateness is no stop.
bool common_pacer_sleep_us(int64_t us);
