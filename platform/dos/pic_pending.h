// Whether the timer's interrupt (IRQ 0) is raised at the interrupt
// controller (8259, port 20h) but not yet taken: with interrupts off, a
// tick that has begun but that the BIOS has not counted yet.
#pragma once
#include "platform/dos/io_port.h"

inline bool pic_timer_pending() {
    port_out(0x20, 0x0A);  // read the interrupt request register next
    return port_in(0x20) & 1;
}
