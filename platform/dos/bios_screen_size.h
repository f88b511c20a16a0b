// The text screen's size, from the BIOS data area: columns at 044Ah, rows
// less one at 0484h (EGA and later; 0 before, where it is 25).
#pragma once
#include "platform/dos/far_memory.h"

inline uint16_t bios_screen_columns() { return static_cast<uint16_t>(far_dword(0, 0x44A)); }

inline uint16_t bios_screen_lines() {
    uint8_t last_row = static_cast<uint8_t>(far_dword(0, 0x484));
    return last_row ? static_cast<uint16_t>(last_row + 1) : 25;
}
