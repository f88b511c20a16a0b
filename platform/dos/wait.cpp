// Waits through the BIOS (INT 15h function 86h, microseconds), paced
// against one running deadline. The BIOS tick (18.2 a second) tells how far
// the run really is: what the steps cost between waits is taken off the
// next wait, and a wait the BIOS makes longer than asked is made up later.
#include "platform/dos/int21.h"
#include "platform/wait.h"

namespace {

const uint16_t BIOS_TICKS = 0x46C;         // double word, since midnight
const uint32_t TICKS_PER_DAY = 0x1800B0;
const uint32_t LATE_LIMIT_MS = 250;        // later than this: start the pace anew

uint32_t start_tick;
uint32_t scheduled_ms;  // since start_tick: the deadline
uint32_t known_ms;      // since start_tick: surely passed, by the tick or by our own waits
bool pacing;

// Milliseconds since start_tick by the BIOS tick (54.9254 ms), rounded down.
uint32_t ticked_ms() {
    uint32_t now = low_memory_dword(BIOS_TICKS);
    if (now < start_tick) now += TICKS_PER_DAY;  // midnight passed
    uint32_t ticks = now - start_tick;
    return ticks * 55 - ticks * 3 / 40;
}

// Gives false where the BIOS has no such wait.
bool bios_wait(uint32_t microseconds) {
    uint16_t ax = 0x8600;
    uint16_t cx = static_cast<uint16_t>(microseconds >> 16);
    uint16_t dx = static_cast<uint16_t>(microseconds);
    uint8_t failed;
    asm volatile("int $0x15\n\tsetc %3"
                 : "+a"(ax), "+c"(cx), "+d"(dx), "=m"(failed)
                 :
                 : "cc", "memory");
    return failed == 0;
}

}  // namespace

void wait_ms(uint16_t ms) {
    if (ms == 0) return;
    if (!pacing) {
        pacing = true;
        start_tick = low_memory_dword(BIOS_TICKS);
        scheduled_ms = known_ms = 0;
    }
    uint32_t ticked = ticked_ms();
    if (ticked > known_ms) known_ms = ticked;
    if (known_ms > scheduled_ms + LATE_LIMIT_MS) scheduled_ms = known_ms;
    scheduled_ms += ms;
    while (known_ms < scheduled_ms) {
        uint32_t left = scheduled_ms - known_ms;
        if (bios_wait(left * 1000)) {
            known_ms += left;
        } else {
            ticked = ticked_ms();  // no BIOS wait: watch the tick instead
            if (ticked > known_ms) known_ms = ticked;
        }
    }
}
