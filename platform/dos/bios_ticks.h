// The BIOS tick count (BIOS data area 0046Ch): 18.2 ticks a second
// (65,536 periods of the 1.193182 MHz timer, 54,925.49 us), counted from
// midnight, when it starts again at 0.
#pragma once
#include "platform/dos/far_memory.h"

enum : uint32_t { BIOS_TICKS_PER_DAY = 0x1800B0 };

inline uint32_t bios_ticks() { return far_dword(0, 0x46C); }
