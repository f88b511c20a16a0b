/*
 * Turns one code point into UTF-8 bytes, with no terminator added.
 */
#include "platform/common/utf8.h"

int common_encode_utf8(uint32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    int length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    static const unsigned char LEAD[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte back: 0xFC gives 0xBC and leaves 3, making the lead 0xC3.
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    out[0] = static_cast<char>(LEAD[length] | c);
    return length;
}
