// The BIOS video service (INT 10h): AH the function, the rest as it asks.
#pragma once
#include <stdint.h>

inline void bios_video(uint16_t ax, uint16_t bx, uint16_t dx) {
    // Some BIOSes do not keep BP, SI or DI across INT 10h.
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax), "+b"(bx), "+d"(dx)
                 :
                 : "ecx", "esi", "edi", "cc", "memory");
}
