// DOS Write to File or Device (INT 21h function 40h).
#pragma once
#include "platform/dos/dos_call.h"

// Gives true on failure, and where fewer bytes were written than given
// (a full disk: DOS reports no error then).
inline bool dos_write(uint16_t handle, const void* bytes, uint16_t count) {
    dos_registers r = {0x4000, handle, count, offset_of(bytes)};
    return dos_call(&r) || r.ax != count;
}
