// Reads memory outside the program's own segment through FS: the BIOS
// data area in segment 0, the text screen at B800h.
#pragma once
#include <stdint.h>

inline void far_segment(uint16_t segment) {
    asm volatile("movw %0, %%fs" : : "r"(segment) : "memory");
}

inline uint32_t far_dword(uint16_t segment, uint16_t offset) {
    uint32_t value;
    far_segment(segment);
    asm volatile("movl %%fs:(%k1), %0" : "=r"(value) : "r"(static_cast<uint32_t>(offset)) : "memory");
    return value;
}

inline uint8_t far_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    far_segment(segment);
    asm volatile("movb %%fs:(%k1), %0" : "=q"(value) : "r"(static_cast<uint32_t>(offset)) : "memory");
    return value;
}
