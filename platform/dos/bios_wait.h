// BIOS Wait (INT 15h function 86h), in microseconds. AT-class BIOSes
// only; DOSBox's ends a little early.
#pragma once
#include <stdint.h>

// Gives false where the BIOS has no such wait.
inline bool bios_wait(uint32_t microseconds) {
    uint16_t ax = 0x8600;
    uint16_t cx = static_cast<uint16_t>(microseconds >> 16);
    uint16_t dx = static_cast<uint16_t>(microseconds);
    uint8_t failed;
    asm volatile("int $0x15\n\tsetc %3"
                 : "+a"(ax), "+c"(cx), "+d"(dx), "=m"(failed)
                 :
                 : "cc", "memory");
    return failed == 0;
}
