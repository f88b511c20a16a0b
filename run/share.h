// Each file's part of the run's time, in exact arithmetic.
#pragma once
#include <stdint.h>

// The sum of any number of 64-bit sizes, without overflow.
struct size_total {
    uint64_t high;
    uint64_t low;
};

void total_add(size_total* total, uint64_t size);

// floor(size * span / total), or `budget` where that is more; 0 when the
// total is zero.
uint16_t share_of(uint64_t size, size_total total, uint16_t span, uint16_t budget);
