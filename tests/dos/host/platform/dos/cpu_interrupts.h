// The test's stand-in for the interrupt flag, so that it can tell whether
// the chips are read with interrupts off.
#pragma once
#include <stdint.h>

uint16_t interrupts_off();
void interrupts_restore(uint16_t flags);
