// DOS Move File Pointer (INT 21h function 42h), from where it is: back by
// a count of bytes, as a negative offset in CX:DX.
#pragma once
#include "platform/dos/dos_call.h"

// Gives true on failure.
inline bool dos_move_back(uint16_t handle, uint16_t bytes) {
    dos_registers r = {0x4201, handle, 0xFFFF, static_cast<uint16_t>(-bytes)};
    return dos_call(&r);
}
