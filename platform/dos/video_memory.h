// The colour text screen's memory at B800h: a character and its colour
// for every cell, row by row.
#pragma once
#include <stdint.h>

inline uint8_t video_memory_byte(uint16_t offset) {
    uint8_t value;
    asm volatile("movw $0xB800, %%ax\n\tmovw %%ax, %%fs\n\tmovb %%fs:(%k1), %0"
                 : "=q"(value)
                 : "r"(static_cast<uint32_t>(offset))
                 : "eax", "memory");
    return value;
}
