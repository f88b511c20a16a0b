// CLOCK.COM: the wait's clock against the BIOS tick. Writes one line of
// numbers to CLOCK.TXT:
// - 10,000 waits of 1 ms in a row, from a tick edge: the ticks and the
//   clock's microseconds they took, and the shortest and the longest of
//   them, in us from when each was due to start (when the one before it
//   was due to end) to its end by the clock;
// - 400,000 reads of the clock in a row, from a tick edge: their number,
//   the steps back, the largest step forward in us, the ticks and the
//   clock's microseconds they took;
// - 64 reads each alone in its tick, just before its end: their number,
//   and how many were more than 1 ms behind, how many ahead of the tick.
#include "platform/common/backend.h"
#include "platform/dos/bios_ticks.h"
#include "platform/dos/cpu_interrupts.h"
#include "platform/dos/dos_close.h"
#include "platform/dos/dos_create.h"
#include "platform/dos/dos_write.h"
#include "platform/dos/pit_count.h"
#include "platform/wait.h"
#include "tests/dos/number.h"

namespace {

const uint32_t READS = 400000;
const uint16_t WAITS = 10000;
const uint16_t EDGES = 64;

char line[120];
char* at = line;

void put(uint32_t n, char after) {
    at = put_number(at, n);
    *at++ = after;
}

uint32_t next_tick_edge() {
    uint32_t now = bios_ticks();
    while (bios_ticks() == now) {
    }
    return bios_ticks();
}

// The timer's count, read as the clock reads it.
uint16_t pit_count(uint8_t* status) {
    uint16_t flags = interrupts_off();
    uint16_t count = pit_read_channel0(status);
    interrupts_restore(flags);
    return count;
}

int64_t tick_start_us(uint32_t tick) { return static_cast<int64_t>(static_cast<uint64_t>(tick) * 54925 + tick / 2); }

}  // namespace

extern "C" int dos_main() {
    uint32_t first_tick = next_tick_edge();
    int64_t start = backend_now_us();
    uint32_t shortest = 0xFFFFFFFF, longest = 0;
    for (uint16_t i = 0; i < WAITS; ++i) {
        wait_ms(1);
        uint32_t since_due = static_cast<uint32_t>(backend_now_us() - start - static_cast<int64_t>(i) * 1000);
        if (since_due < shortest) shortest = since_due;
        if (since_due > longest) longest = since_due;
    }
    put(bios_ticks() - first_tick, ' ');
    put(static_cast<uint32_t>(backend_now_us() - start), ' ');
    put(shortest, ' ');
    put(longest, ' ');

    uint32_t backward = 0, largest = 0;
    first_tick = next_tick_edge();
    start = backend_now_us();
    int64_t last = start;
    for (uint32_t i = 0; i < READS; ++i) {
        int64_t now = backend_now_us();
        if (now < last) ++backward;
        else if (now - last > largest) largest = static_cast<uint32_t>(now - last);
        last = now;
    }
    put(READS, ' ');
    put(backward, ' ');
    put(largest, ' ');
    put(bios_ticks() - first_tick, ' ');
    put(static_cast<uint32_t>(last - start), ' ');

    // The read before each is early in its tick, so only the read itself
    // can tell a tick not yet counted. The timer's count is watched until
    // it is a few periods short of the tick's end, a few more each time.
    uint32_t behind = 0, ahead = 0;
    for (uint16_t i = 0; i < EDGES; ++i) {
        next_tick_edge();
        backend_now_us();
        uint8_t status;
        uint16_t target = static_cast<uint16_t>(2 * (i % 32));
        while (pit_count(&status) > target || (status & PIT_OUTPUT)) {
        }
        uint32_t before = bios_ticks();
        int64_t now = backend_now_us();
        uint32_t after = bios_ticks();
        if (now < tick_start_us(after) - 1000) ++behind;
        if (now > tick_start_us(before + 1) + 1000) ++ahead;
    }
    put(EDGES, ' ');
    put(behind, ' ');
    put(ahead, '\r');
    *at++ = '\n';

    uint16_t file;
    if (dos_create("CLOCK.TXT", 0, &file)) return 1;
    dos_write(file, line, static_cast<uint16_t>(at - line));
    dos_close(file);
    return 0;
}
