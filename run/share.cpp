#include "run/share.h"

namespace {

struct wide {
    uint64_t high;
    uint64_t low;
};

bool less(wide a, wide b) {
    return a.high < b.high || (a.high == b.high && a.low < b.low);
}

wide shifted(wide a, unsigned bits) {
    if (bits == 0) return a;
    wide r = {(a.high << bits) | (a.low >> (64 - bits)), a.low << bits};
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
    if (!less(product, shifted(divisor, 16))) return budget;
    uint16_t quotient = 0;
    for (int bit = 15; bit >= 0; --bit) {
        wide part = shifted(divisor, static_cast<unsigned>(bit));
        if (!less(product, part)) {
            product = minus(product, part);
            quotient = static_cast<uint16_t>(quotient | (1u << bit));
        }
    }
    return quotient < budget ? quotient : budget;
}
