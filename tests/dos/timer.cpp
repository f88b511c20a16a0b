// TIMER.COM: times the wait service against the BIOS tick and writes
// "<ticks for 200 x 10 ms> <ticks for 1000 x 1 ms> <ticks for 40 x 0 ms>\r\n"
// to TIMER.TXT.
#include "platform/dos/int21.h"
#include "platform/wait.h"

namespace {

uint32_t ticks() { return low_memory_dword(0x46C); }

// Starts on a tick edge, so the count is off by one tick at most.
uint32_t ticks_for(uint16_t steps, uint16_t ms) {
    uint32_t edge = ticks();
    while (ticks() == edge) {
    }
    uint32_t start = ticks();
    for (uint16_t i = 0; i < steps; ++i) wait_ms(ms);
    return ticks() - start;
}

char* put_number(char* at, uint32_t n) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    while (count) *at++ = digits[--count];
    return at;
}

}  // namespace

extern "C" int dos_main() {
    char line[40];
    char* at = put_number(line, ticks_for(200, 10));
    *at++ = ' ';
    at = put_number(at, ticks_for(1000, 1));
    *at++ = ' ';
    at = put_number(at, ticks_for(40, 0));
    *at++ = '\r';
    *at++ = '\n';
    dos_registers create = {0x3C00, 0, 0, offset_of("TIMER.TXT")};
    if (int21(&create)) return 1;
    dos_registers write = {0x4000, create.ax, static_cast<uint16_t>(at - line), offset_of(line)};
    int21(&write);
    dos_registers close = {0x3E00, create.ax, 0, 0};
    int21(&close);
    return 0;
}
