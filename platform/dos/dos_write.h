// DOS Write to File or Device (INT 21h function 40h).
#pragma once
#include "platform/dos/dos_call.h"

// Gives the number of bytes written: fewer than given on a full disk,
// where DOS reports no error, and 0 on failure.
inline uint16_t dos_write_some(uint16_t handle, const void* bytes, uint16_t count) {
    dos_registers r = {0x4000, handle, count, offset_of(bytes)};
    return dos_call(&r) ? 0 : r.ax;
}

// Gives true on failure, and where fewer bytes were written than given.
inline bool dos_write(uint16_t handle, const void* bytes, uint16_t count) {
    return dos_write_some(handle, bytes, count) != count;
}

// Writing no bytes cuts the file at its pointer.
inline void dos_cut(uint16_t handle) {
    dos_registers r = {0x4000, handle, 0, 0};
    dos_call(&r);
}
