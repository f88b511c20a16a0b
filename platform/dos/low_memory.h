// Reads from the first 64 KiB of memory (the interrupt table and the BIOS
// data area live there), through FS.
#pragma once
#include <stdint.h>

inline uint32_t low_memory_dword(uint16_t address) {
    uint32_t value;
    asm volatile("xorw %%ax, %%ax\n\tmovw %%ax, %%fs\n\tmovl %%fs:(%k1), %0"
                 : "=&a"(value)
                 : "r"(static_cast<uint32_t>(address))
                 : "memory");
    return value;
}
