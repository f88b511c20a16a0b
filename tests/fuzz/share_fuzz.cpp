// The share arithmetic against 128-bit arithmetic, over a whole pass. The
// input: a byte of flags, then the span, the budget and the total of one
// more share for each file (two, two and sixteen bytes, the total's high
// half first: totals no pass of a few files reaches), then pairs of 64-bit
// sizes, each file's size in the survey and in the listing pass. Numbers
// are little-endian. With the flags' lowest bit set no file changed between
// the passes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "run/share.h"

namespace {

typedef unsigned __int128 u128;

const uint16_t RUN_MS = 30000;

[[noreturn]] void fail(const char* what) {
    fprintf(stderr, "share: %s\n", what);
    abort();
}

uint64_t read64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// floor(size * span / total), or budget where that is more; 0 for a total
// of 0.
uint16_t reference(uint64_t size, u128 total, uint16_t span, uint16_t budget) {
    if (total == 0) return 0;
    u128 share = static_cast<u128>(size) * span / total;
    return share < budget ? static_cast<uint16_t>(share) : budget;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 21) return 0;
    bool unchanged = data[0] & 1;
    uint16_t span = static_cast<uint16_t>(data[1] | data[2] << 8);
    uint16_t budget = static_cast<uint16_t>(data[3] | data[4] << 8);
    size_total other = {read64(data + 5), read64(data + 13)};
    u128 other_exact = static_cast<u128>(other.high) << 64 | other.low;
    size_t files = (size - 21) / 16;
    const uint8_t* pairs = data + 21;

    size_total total = {0, 0};
    u128 exact = 0;
    for (size_t i = 0; i < files; ++i) {
        uint64_t s = read64(pairs + 16 * i);
        total_add(&total, s);
        exact += s;
    }
    if (total.high != static_cast<uint64_t>(exact >> 64) || total.low != static_cast<uint64_t>(exact))
        fail("the total is not the sum");

    // The listing pass, as the run walks it.
    uint16_t left = RUN_MS;
    uint32_t sum = 0;
    for (size_t i = 0; i < files; ++i) {
        uint64_t s = read64(pairs + 16 * i + (unchanged ? 0 : 8));
        uint16_t share = share_of(s, total, RUN_MS, left);
        if (share != reference(s, exact, RUN_MS, left)) fail("a share of the pass is not exact");
        left = static_cast<uint16_t>(left - share);
        sum += share;
        if (share_of(s, other, span, budget) != reference(s, other_exact, span, budget))
            fail("a share of another span, budget and total is not exact");
    }
    // Unchanged sizes lose less than 1 ms each to rounding down, no more.
    if (unchanged && exact != 0 && sum + files <= RUN_MS) fail("the pass's shares lose more than rounding");
    return 0;
}
