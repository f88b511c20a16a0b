// DOS Find First Matching File (INT 21h function 4Eh), into the record set
// by dos_set_dta.
#pragma once
#include "platform/dos/dos_call.h"

// Gives true at the end of the list or on failure.
inline bool dos_find_first(const char* pattern, uint16_t attributes) {
    dos_registers r = {0x4E00, 0, attributes, offset_of(pattern)};
    return dos_call(&r);
}
