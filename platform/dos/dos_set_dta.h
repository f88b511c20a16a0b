// DOS Set Disk Transfer Address (INT 21h function 1Ah): where Find First
// and Find Next put their record.
#pragma once
#include "platform/dos/dos_call.h"

inline void dos_set_dta(void* record) {
    dos_registers r = {0x1A00, 0, 0, offset_of(record)};
    dos_call(&r);
}
