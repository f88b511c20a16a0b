// BIOS Set Video Mode (INT 10h function 00h) and, for VGA, Load the 8x8
// ROM Font (function 1112h), which turns 25 text lines into 50.
#pragma once
#include <stdint.h>

inline void bios_int10(uint16_t ax, uint16_t bx) {
    // Some BIOSes do not keep BP, SI or DI across INT 10h.
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax), "+b"(bx)
                 :
                 : "ecx", "edx", "esi", "edi", "cc", "memory");
}

inline void bios_set_video_mode(uint8_t mode) { bios_int10(mode, 0); }
inline void bios_load_8x8_font() { bios_int10(0x1112, 0); }
