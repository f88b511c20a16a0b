#include "run/share.h"

namespace {

struct wide {
    uint64_t high;
    uint64_t low;
};

bool less(wide a, wide b) {
    return a.high < b.high || (a.high == b.high && a.low < b.low);
}

wide times_65536(wide a) {
    wide r = {(a.high << 16) | (a.low >> 48), a.low << 16};
    return r;
}

wide half(wide a) {
    wide r = {a.high >> 1, (a.low >> 1) | (a.high << 63)};
    return r;
}

wide minus(wide a, wide b) {
    wide r = {a.high - b.high - (a.low < b.low ? 1u : 0u), a.low - b.low};
    return r;
}

}  // namespace

void total_add(size_total* total, uint64_t size) {
    total->low += size;
    if (total->low < size) ++total->high;
}

uint16_t share_of(uint64_t size, size_total total, uint16_t span, uint16_t budget) {
    if (total.high == 0 && total.low == 0) return 0;
    // size * span, split in 32-bit halves so that no product overflows.
    uint64_t upper = (size >> 32) * span;
    uint64_t lower = (size & 0xFFFFFFFFu) * span;
    wide product = {upper >> 32, upper << 32};
    product.low += lower;
    if (product.low < lower) ++product.high;
    // The product is below 2^80; a total of 2^80 or more gives 0.
    wide divisor = {total.high, total.low};
    if (divisor.high >> 16) return 0;
    // Quotients of 2^16 and more are above any budget.
    wide part = times_65536(divisor);
    if (!less(product, part)) return budget;
    // Long division, one quotient bit at a time from bit 15 down.
    uint16_t quotient = 0;
    for (int bit = 15; bit >= 0; --bit) {
        part = half(part);
        if (!less(product, part)) {
            product = minus(product, part);
            quotient = static_cast<uint16_t>(quotient | (1u << bit));
        }
    }
    return quotient < budget ? quotient : budget;
}
