// BIOS Set Video Mode (INT 10h function 00h) and, for VGA, Load the 8x8
// ROM Font (function 1112h), which turns 25 text lines into 50.
#pragma once
#include "platform/dos/bios_video.h"

inline void bios_set_video_mode(uint8_t mode) { bios_video(mode, 0, 0); }
inline void bios_load_8x8_font() { bios_video(0x1112, 0, 0); }
