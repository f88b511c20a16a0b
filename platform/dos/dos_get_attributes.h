// DOS Get File Attributes (INT 21h function 4300h).
#pragma once
#include "platform/dos/dos_call.h"

enum {
    DOS_READ_ONLY = 0x01,
    DOS_VOLUME_LABEL = 0x08,
    DOS_DIRECTORY = 0x10,
    DOS_FILE_NOT_FOUND = 2,  // error code
};

// Gives 0 with the attributes in *attributes, or DOS's error code.
inline uint16_t dos_get_attributes(const char* name, uint16_t* attributes) {
    dos_registers r = {0x4300, 0, 0, offset_of(name)};
    if (dos_call(&r)) return r.ax ? r.ax : 0xFFFF;
    *attributes = r.cx;
    return 0;
}
