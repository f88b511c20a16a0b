// The test's stand-in for far memory: its scripted BIOS tick answers.
#pragma once
#include <stdint.h>

uint32_t far_dword(uint16_t segment, uint16_t offset);
