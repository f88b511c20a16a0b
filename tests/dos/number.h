// Decimal digits of a number, for the test helpers' reports.
#pragma once
#include <stdint.h>

inline char* put_number(char* at, uint32_t n) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    while (count) *at++ = digits[--count];
    return at;
}
