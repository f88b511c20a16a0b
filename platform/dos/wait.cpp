// The clock and the sleep of the shared wait. The clock is the BIOS tick,
// the PC's own clock, refined by the timer chip's count within the tick
// (0.84 us steps), read as the BIOS left the chip: mode 3, where the count
// runs down twice a tick and the output pin tells which half it is in.
// Where the chip's reads make no sense the tick alone is the clock, and it
// never goes back. The sleep is the BIOS wait (DOSBox's ends early); where
// the BIOS has none, and for the last two milliseconds, the shared wait
// watches the clock. Each sleep first looks for Ctrl-C and Ctrl-Break.
#include "platform/dos/bios_ticks.h"
#include "platform/dos/bios_wait.h"
#include "platform/dos/break_keys.h"
#include "platform/dos/cpu_interrupts.h"
#include "platform/dos/pic_pending.h"
#include "platform/dos/pit_count.h"
#include "platform/common/backend.h"

namespace {

const uint32_t TICK_US = 54925;  // and a half
// The BIOS wait counts in periods of the real-time clock and may end up
// to one late: the last two periods before the deadline are watched on
// the clock instead.
const uint32_t BIOS_WAIT_STEP_US = 977;

uint32_t last_tick;
uint32_t days_ticks;  // BIOS_TICKS_PER_DAY for each midnight passed
int64_t last_us;
bool started;

}  // namespace

int64_t backend_now_us() {
    uint16_t flags = interrupts_off();
    uint32_t tick = bios_ticks();
    uint8_t status;
    uint16_t count;
    bool pending;
    // A count of 0 is the turn of a half tick: the chip shows it just after
    // reloading, DOSBox's just before, until it raises the interrupt. Soon
    // the count is past it, or the interrupt is raised.
    uint8_t tries = 0;
    do {
        count = pit_read_channel0(&status);
        pending = pic_timer_pending();
    } while (count == 0 && !pending && ++tries < 32);
    interrupts_restore(flags);

    if (!started) started = true;
    else if (tick < last_tick) days_ticks += BIOS_TICKS_PER_DAY;  // midnight passed
    last_tick = tick;
    uint32_t ticks = days_ticks + tick;
    uint32_t periods = 0;  // of the 65,536 timer periods in a tick, since it began
    if ((status & PIT_STATUS_FIELDS) == PIT_BIOS_SETUP && (count & 1) == 0) {
        periods = static_cast<uint16_t>(-count) >> 1;
        if (!(status & PIT_OUTPUT)) periods += 0x8000;
        // A tick begun that the BIOS has not counted yet: the count started
        // over after the output rose, or stands at 0 with the interrupt raised.
        if (pending && (periods < 0x8000 || count == 0)) {
            ++ticks;
            periods &= 0x7FFF;
        }
    }
    // 32 by 32 bit products: one instruction each, no arithmetic helper.
    // A tick's last period ends short of the next tick's start.
    int64_t now = static_cast<int64_t>(static_cast<uint64_t>(ticks) * TICK_US + ticks / 2 +
                                       (periods * TICK_US >> 16));
    // A drop of more than half a tick is a tick not yet counted that the
    // interrupt controller did not show; any other drop is held.
    if (now < last_us && last_us - now > TICK_US / 2) now += TICK_US;
    if (now < last_us) now = last_us;
    last_us = now;
    return now;
}

bool backend_sleep_us(int64_t us) {
    end_at_ctrl_c();
    if (us > 2 * BIOS_WAIT_STEP_US)
        bios_wait(us - BIOS_WAIT_STEP_US < TICK_US ? static_cast<uint32_t>(us - BIOS_WAIT_STEP_US) : TICK_US);
    return false;
}
