// TIMER.COM: times the wait against the BIOS tick and writes
// "<ticks for 20 x 1000 ms> <ticks for 1000 x 1 ms> <ticks for 40 x 0 ms>\r\n"
// to TIMER.TXT. 20 s is long enough to see a wait that ends 2% early.
#include "platform/dos/bios_ticks.h"
#include "platform/dos/dos_close.h"
#include "platform/dos/dos_create.h"
#include "platform/dos/dos_write.h"
#include "platform/wait.h"
#include "tests/dos/number.h"

namespace {

// Starts on a tick edge, so the count is off by one tick at most, and
// more than the late limit after the last measurement, so that the wait
// paces it anew instead of going on from the last deadline.
uint32_t ticks_for(uint16_t steps, uint16_t ms) {
    uint32_t edge = bios_ticks() + 6;
    while (bios_ticks() < edge) {
    }
    uint32_t start = bios_ticks();
    for (uint16_t i = 0; i < steps; ++i) wait_ms(ms);
    return bios_ticks() - start;
}

}  // namespace

extern "C" int dos_main() {
    char line[40];
    char* at = put_number(line, ticks_for(20, 1000));
    *at++ = ' ';
    at = put_number(at, ticks_for(1000, 1));
    *at++ = ' ';
    at = put_number(at, ticks_for(40, 0));
    *at++ = '\r';
    *at++ = '\n';
    uint16_t file;
    if (dos_create("TIMER.TXT", 0, &file)) return 1;
    dos_write(file, line, static_cast<uint16_t>(at - line));
    dos_close(file);
    return 0;
}
