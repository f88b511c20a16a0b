// The name display for any name, output size and column count. The input:
// the output's size (two bytes, little-endian), the columns (one byte), then
// the name, up to its first zero byte.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/common/display_name.h"

namespace {

[[noreturn]] void fail(const char* what) {
    fprintf(stderr, "display name: %s\n", what);
    abort();
}

// The character of valid UTF-8 (shortest form, no surrogate, at most
// U+10FFFF) that starts s, with its length; -1 for anything else.
int32_t decode(const unsigned char* s, size_t left, size_t* length) {
    static const uint32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};
    size_t extra = s[0] < 0x80 ? 0 : (s[0] & 0xE0) == 0xC0 ? 1 : (s[0] & 0xF0) == 0xE0 ? 2
                 : (s[0] & 0xF8) == 0xF0 ? 3 : 4;
    if (extra == 4 || extra >= left) return -1;
    uint32_t c = extra == 0 ? s[0] : s[0] & (0x3Fu >> extra);
    for (size_t i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) return -1;
        c = (c << 6) | (s[i] & 0x3Fu);
    }
    if (c < SMALLEST[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    *length = extra + 1;
    return static_cast<int32_t>(c);
}

// Controls and what steers the text's direction or breaks its line, told
// here without the display's own table.
bool unsafe(int32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The width of valid, safe UTF-8 text; -1 for any other.
int shown_width(const char* text, size_t length) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    int width = 0;
    for (size_t at = 0, n = 0; at < length; at += n) {
        int32_t c = decode(s + at, length - at, &n);
        if (c < 0 || unsafe(c)) return -1;
        int w = common_display_width(static_cast<uint32_t>(c));
        if (w < 0) return -1;
        width += w;
    }
    return width;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    uint16_t out_size = static_cast<uint16_t>(data[0] | data[1] << 8);
    uint8_t columns = data[2];
    const char* input = reinterpret_cast<const char*>(data + 3);
    size_t name_length = strnlen(input, size - 3);
    char* name = static_cast<char*>(malloc(name_length + 1));
    memcpy(name, input, name_length);
    name[name_length] = '\0';

    // Exactly out_size bytes: ASan stops any write past them.
    char* out = static_cast<char*>(malloc(out_size));
    memset(out, 0x55, out_size);
    common_display_name(name, out, out_size, columns);
    if (out_size > 0) {
        const char* end = static_cast<const char*>(memchr(out, '\0', out_size));
        if (end == nullptr) fail("not terminated inside its buffer");
        size_t length = static_cast<size_t>(end - out);
        int width = shown_width(out, length);
        if (width < 0) fail("not valid UTF-8, or a control or unsafe character");
        if (width > columns) fail("wider than asked");
        // A safe name that fits is shown as it is.
        int name_width = shown_width(name, name_length);
        if (name_width >= 0 && name_width <= columns && name_length < out_size &&
            strcmp(out, name) != 0)
            fail("a name that fits was changed");
    }
    free(out);
    free(name);
    return 0;
}
