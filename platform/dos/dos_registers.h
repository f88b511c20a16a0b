// The registers a DOS service takes and gives, as dos_call hands them to
// INT 21h (and the host tests' stand-in to their own DOS).
#pragma once
#include <stdint.h>

struct dos_registers {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
};
