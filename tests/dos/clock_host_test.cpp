// The DOS clock (platform/dos/wait.cpp) on the host, over a timer chip,
// interrupt controller and BIOS tick that the test scripts: the odd cases
// that DOSBox's chips never show. The port, far memory and interrupt-flag
// headers are replaced by those in tests/dos/host; the chip and controller
// headers are the program's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/common/backend.h"
#include "platform/dos/bios_ticks.h"
#include "platform/dos/pit_count.h"

namespace {

// What one read-back of the timer chip and of the interrupt controller's
// request register give.
struct chip_read {
    uint8_t status;
    uint16_t count;
    bool pending;
};

// The machine: the BIOS tick, and the reads the chips give one after
// another (the last one stands for any further read).
uint32_t bios_tick;
std::vector<chip_read> reads;
size_t next_read;
chip_read latched;
int latched_byte = 3;  // status, low, high
bool request_register_next;
bool interrupts_on = true;

}  // namespace

uint16_t interrupts_off() {
    uint16_t flags = interrupts_on ? 0x0200 : 0;
    interrupts_on = false;
    return flags;
}

void interrupts_restore(uint16_t flags) { interrupts_on = (flags & 0x0200) != 0; }

void port_out(uint16_t port, uint8_t value) {
    EXPECT_FALSE(interrupts_on) << "the chips are read with interrupts off";
    if (port == 0x43) {
        EXPECT_EQ(value, 0xC2) << "read back count and status of channel 0";
        latched = reads[next_read < reads.size() ? next_read : reads.size() - 1];
        ++next_read;
        latched_byte = 0;
    } else {
        EXPECT_EQ(port, 0x20);
        EXPECT_EQ(value, 0x0A) << "the request register";
        request_register_next = true;
    }
}

uint8_t port_in(uint16_t port) {
    EXPECT_FALSE(interrupts_on) << "the chips are read with interrupts off";
    if (port == 0x20) {
        EXPECT_TRUE(request_register_next);
        request_register_next = false;
        return static_cast<uint8_t>(0x02 | latched.pending);  // the keyboard's is raised too
    }
    EXPECT_EQ(port, 0x40);
    EXPECT_LT(latched_byte, 3) << "read past the latched status and count";
    switch (latched_byte++) {
    case 0: return latched.status;
    case 1: return static_cast<uint8_t>(latched.count);
    default: return static_cast<uint8_t>(latched.count >> 8);
    }
}

uint32_t far_dword(uint16_t segment, uint16_t offset) {
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(offset, 0x46C);
    return bios_tick;
}

bool bios_wait(uint32_t) { return true; }

namespace {

const double TICK_US = 54925.5;  // as the clock counts it (54,925.49)
const uint32_t PERIODS = 65536;  // of the timer in a tick

// The chip as the BIOS set it up (mode 3), `period` periods into its tick:
// the count runs down by 2 from 65,536 twice a tick, the output high in
// the first half.
chip_read at_period(uint32_t period, bool pending = false) {
    bool first_half = period < PERIODS / 2;
    uint32_t into_half = first_half ? period : period - PERIODS / 2;
    return {static_cast<uint8_t>(PIT_BIOS_SETUP | (first_half ? PIT_OUTPUT : 0)),
            static_cast<uint16_t>(PERIODS - 2 * into_half), pending};
}

const int HELD = -1;  // the reading before it stands

struct reading {
    uint32_t tick;                // the BIOS tick, from the case's start
    std::vector<chip_read> chip;  // what the chips give, read after read
    uint32_t lands_in_tick;       // where the clock must put it: the tick,
    int period;                   // and the period into it (0: the tick alone)
};

struct clock_case {
    const char* name;
    std::vector<reading> readings;
    bool at_midnight = false;  // the case starts on the day's last tick
};

const uint8_t OUTPUT_HIGH = PIT_BIOS_SETUP | PIT_OUTPUT;
const uint8_t OUTPUT_LOW = PIT_BIOS_SETUP;

const clock_case CASES[] = {
    {"the count within the tick, both halves",
     {{0, {at_period(1000)}, 0, 1000}, {0, {at_period(40000)}, 0, 40000}, {1, {at_period(5)}, 1, 5}}},
    {"a tick begun that the BIOS has not counted, shown pending",
     {{0, {at_period(60000)}, 0, 60000}, {0, {at_period(100, true)}, 1, 100}}},
    {"the interrupt raised between the chip's read and the controller's",
     {{0, {at_period(65534, true)}, 0, 65534}}},
    {"a reload seen with no interrupt pending",
     {{0, {at_period(65000)}, 0, 65000}, {0, {at_period(200)}, 1, 200}, {1, {at_period(300)}, 1, 300}}},
    {"a reading that drops a little is held",
     {{0, {at_period(30000)}, 0, 30000}, {0, {at_period(29000)}, 0, HELD}, {0, {at_period(31000)}, 0, 31000}}},
    {"the chip's count of 0 just after its reload, interrupt raised",
     {{0, {at_period(65000)}, 0, 65000}, {0, {{OUTPUT_HIGH, 0, true}}, 1, 0}}},
    {"a count of 0 before the reload (DOSBox's), interrupt raised",
     {{0, {at_period(65000)}, 0, 65000}, {0, {{OUTPUT_LOW, 0, true}}, 1, 0}}},
    {"a count of 0 before the reload, no interrupt yet: read again",
     {{0, {at_period(65000)}, 0, 65000}, {0, {{OUTPUT_LOW, 0, false}, at_period(10, true)}, 1, 10}}},
    {"a count of 0 that stays, the tick counted",
     {{0, {{OUTPUT_HIGH, 0, false}}, 0, 0}, {0, {at_period(70)}, 0, 70}}},
    {"a chip in mode 2: the tick alone",
     {{0, {{0x34 | PIT_OUTPUT, 1000, false}}, 0, 0}, {1, {{0x34, 1000, false}}, 1, 0}}},
    {"mode 3 written as mode 7 is mode 3",
     {{0, {{OUTPUT_HIGH | 0x08, 2000, false}}, 0, 32768 - 1000}}},
    {"a count not yet loaded: the tick alone",
     {{0, {{OUTPUT_HIGH | 0x40, 2000, false}}, 0, 0}}},
    {"a chip counting in BCD: the tick alone",
     {{0, {{OUTPUT_HIGH | 0x01, 0x2000, false}}, 0, 0}}},
    {"a chip set for the low byte only: the tick alone",
     {{0, {{(OUTPUT_HIGH & ~0x20) & 0xFF, 2000, false}}, 0, 0}}},
    {"an odd count, which mode 3 never shows: the tick alone",
     {{0, {{OUTPUT_LOW, 12345, false}}, 0, 0}, {1, {{OUTPUT_HIGH, 1, true}}, 1, 0}}},
    {"midnight, when the BIOS tick starts again at 0",
     {{0, {at_period(60000)}, 0, 60000}, {1, {at_period(100)}, 1, 100}, {2, {at_period(100)}, 2, 100}},
     true},
};

// One machine for every case, as the clock keeps what it last read: each
// case starts a few ticks after the one before.
TEST(DosClock, EachReadingLandsInItsTickAndTimeNeverGoesBack) {
    uint64_t start = 1000;
    int64_t before = 0;
    for (const clock_case& c : CASES) {
        SCOPED_TRACE(c.name);
        if (c.at_midnight) start = (start / BIOS_TICKS_PER_DAY + 1) * BIOS_TICKS_PER_DAY - 1;
        uint64_t last = start;
        for (size_t i = 0; i < c.readings.size(); ++i) {
            const reading& r = c.readings[i];
            SCOPED_TRACE("reading " + std::to_string(i + 1));
            bios_tick = static_cast<uint32_t>((start + r.tick) % BIOS_TICKS_PER_DAY);
            reads = r.chip;
            next_read = 0;
            int64_t now = backend_now_us();
            EXPECT_TRUE(interrupts_on) << "interrupts back on";
            EXPECT_GE(now, before) << "time went back";
            if (r.period == HELD) {
                EXPECT_EQ(now, before);
            } else {
                double expected = static_cast<double>(start + r.lands_in_tick) * TICK_US +
                                  r.period * TICK_US / PERIODS;
                EXPECT_NEAR(static_cast<double>(now), expected, 2.0)
                    << "lands " << (static_cast<double>(now) - expected) / TICK_US << " ticks off";
            }
            before = now;
            last = start + r.tick;
        }
        start = last + 4;
    }
}

}  // namespace
