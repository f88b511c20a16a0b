// The test's stand-in for the BIOS wait.
#pragma once
#include <stdint.h>

bool bios_wait(uint32_t microseconds);
