// DOS Create File (INT 21h function 3Ch): makes the file, or cuts an
// existing one to length zero, and opens it.
#pragma once
#include "platform/dos/dos_call.h"

// Gives true on failure; else the handle is in *handle.
inline bool dos_create(const char* name, uint16_t attributes, uint16_t* handle) {
    dos_registers r = {0x3C00, 0, attributes, offset_of(name)};
    if (dos_call(&r)) return true;
    *handle = r.ax;
    return false;
}
