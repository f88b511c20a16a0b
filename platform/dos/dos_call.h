// The register-level INT 21h call under every DOS service header, for a
// tiny-model program: every pointer is an offset into the one segment in
// DS and ES.
#pragma once
#include <stdint.h>

#include "platform/dos/dos_registers.h"

inline uint16_t offset_of(const void* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// Gives true when DOS reports a failure (carry set); AX then holds the
// error code.
inline bool dos_call(dos_registers* r) {
    bool failed;
    // The carry flag itself is the output: the caller branches on it.
    asm volatile("int $0x21"
                 : "+a"(r->ax), "+b"(r->bx), "+c"(r->cx), "+d"(r->dx), "=@ccc"(failed)
                 :
                 : "memory");
    return failed;
}
