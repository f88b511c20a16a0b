// BIOS Set Cursor Position (INT 10h function 02h), display page 0; row
// and column count from 0.
#pragma once
#include <stdint.h>

inline void bios_set_cursor(uint8_t row, uint8_t column) {
    uint16_t ax = 0x0200, bx = 0;
    uint16_t dx = static_cast<uint16_t>((row << 8) | column);
    // Some BIOSes do not keep BP, SI or DI across INT 10h.
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax), "+b"(bx), "+d"(dx)
                 :
                 : "esi", "edi", "cc", "memory");
}
