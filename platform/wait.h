// Waiting.
#pragma once
#include <stdint.h>

// Returns after `ms` milliseconds; 0 returns at once. Consecutive waits are
// paced against one running deadline, so the time spent between them does
// not add up.
void wait_ms(uint16_t ms);
