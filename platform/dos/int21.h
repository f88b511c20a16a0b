// Register-level calls into DOS and the BIOS, for a tiny-model program:
// every pointer is an offset into the one segment in DS and ES.
#pragma once
#include <stdint.h>

struct dos_registers {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
};

inline uint16_t offset_of(const void* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// INT 21h; gives true when DOS reports a failure (carry set).
inline bool int21(dos_registers* r) {
    uint8_t failed;
    asm volatile("int $0x21\n\tsetc %4"
                 : "+a"(r->ax), "+b"(r->bx), "+c"(r->cx), "+d"(r->dx), "=m"(failed)
                 :
                 : "cc", "memory");
    return failed != 0;
}

// A byte, word or double word of the first 64 KiB of memory (the BIOS data
// area lives there), read through FS.
inline uint32_t low_memory_dword(uint16_t address) {
    uint32_t value;
    asm volatile("xorw %%ax, %%ax\n\tmovw %%ax, %%fs\n\tmovl %%fs:(%k1), %0"
                 : "=&a"(value)
                 : "r"(static_cast<uint32_t>(address))
                 : "memory");
    return value;
}
