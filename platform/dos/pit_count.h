// The timer chip's channel 0 (8254, ports 40h and 43h), which makes the
// BIOS tick. The read-back command latches its status and its count at
// once and changes nothing of how the BIOS set it up. Call with interrupts
// off, so that no one else reads the chip in between.
#pragma once
#include "platform/dos/io_port.h"

enum : uint8_t {
    PIT_OUTPUT = 0x80,         // status: the output pin, which raises IRQ 0 going high
    PIT_STATUS_FIELDS = 0x77,  // status: null count, access, mode (less its don't-care bit), BCD
    PIT_BIOS_SETUP = 0x36,     // both bytes, mode 3 (square wave), binary, count loaded
};

// The count; the status in *status.
inline uint16_t pit_read_channel0(uint8_t* status) {
    port_out(0x43, 0xC2);  // read back: count and status, channel 0
    *status = port_in(0x40);
    uint8_t low = port_in(0x40);
    uint8_t high = port_in(0x40);
    return static_cast<uint16_t>(low | high << 8);
}
