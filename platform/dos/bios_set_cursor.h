// BIOS Set Cursor Position (INT 10h function 02h), display page 0; row
// and column count from 0.
#pragma once
#include "platform/dos/bios_video.h"

inline void bios_set_cursor(uint8_t row, uint8_t column) {
    bios_video(0x0200, 0, static_cast<uint16_t>((row << 8) | column));
}
