// DOS Find Next Matching File (INT 21h function 4Fh).
#pragma once
#include "platform/dos/dos_call.h"

// Gives true at the end of the list or on failure.
inline bool dos_find_next() {
    dos_registers r = {0x4F00, 0, 0, 0};
    return dos_call(&r);
}
