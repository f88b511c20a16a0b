// The test's stand-in for INT 21h: its own DOS and disk answer
// (tests/dos/note_host_test.cpp). Pointers go to it as numbers it hands
// out, as the 16-bit offsets do on the PC.
#pragma once
#include <stdint.h>

#include "platform/dos/dos_registers.h"

uint16_t offset_of(const void* p);
bool dos_call(dos_registers* r);
