// The clock and the sleep of the shared wait. The clock is the BIOS tick,
// the PC's own clock: a wait never ends before its deadline by the tick,
// whatever the BIOS wait does (DOSBox's ends early). The sleep is the BIOS
// wait, at most one tick at a time, so the tick is looked at again soon;
// where the BIOS has none, the shared wait watches the tick.
#include "platform/dos/bios_ticks.h"
#include "platform/dos/bios_wait.h"
#include "platform/common/common_pacer.h"

namespace {

const uint32_t TICK_US = 54925;  // and a half

uint32_t last_tick;
uint32_t days_ticks;  // BIOS_TICKS_PER_DAY for each midnight passed
bool started;

}  // namespace

int64_t common_pacer_now_us() {
    uint32_t now = bios_ticks();
    if (!started) started = true;
    else if (now < last_tick) days_ticks += BIOS_TICKS_PER_DAY;  // midnight passed
    last_tick = now;
    uint32_t ticks = days_ticks + now;
    // A 32 by 32 bit product: one instruction, no arithmetic helper.
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) * TICK_US + ticks / 2);
}

void common_pacer_sleep_us(int64_t us) {
    bios_wait(us < TICK_US ? static_cast<uint32_t>(us) : TICK_US);
}
