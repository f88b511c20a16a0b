// Interrupts off for a few instructions, then back as they were (a caller
// may have them off already).
#pragma once
#include <stdint.h>

inline uint16_t interrupts_off() {
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
    return flags;
}

inline void interrupts_restore(uint16_t flags) {
    asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
}
