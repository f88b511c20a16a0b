// What a back end provides for the shared code in platform/common/: the
// clock and the sleep behind the one shared wait (pacer.cpp), and, where it
// takes the buffered console (console_buffered.cpp), the writing out.
#pragma once
#include <stdint.h>

// A clock that never goes back, in microseconds from any start.
int64_t backend_now_us();

// Sleeps about `us` microseconds (more than 0). It may end early or late:
// the shared wait looks at the clock again and sleeps what is left. Gives
// true where the system held the sleep back on purpose (a hidden page's
// timers, woken once a second or once a minute): its lateness is no stop.
bool backend_sleep_us(int64_t us);

// Whether standard output shows text at once (a terminal or console).
bool backend_console_is_terminal();

// Writes the bytes to standard output; false where not every byte could be
// written.
bool backend_console_write_out(const char* bytes, uint32_t length);
