// The test's stand-in for the port instructions: its scripted timer chip
// and interrupt controller answer (tests/dos/clock_host_test.cpp).
#pragma once
#include <stdint.h>

void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);
