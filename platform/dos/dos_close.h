// DOS Close File (INT 21h function 3Eh).
#pragma once
#include "platform/dos/dos_call.h"

inline void dos_close(uint16_t handle) {
    dos_registers r = {0x3E00, handle, 0, 0};
    dos_call(&r);
}
