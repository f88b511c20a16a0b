#include "platform/common/display_name.h"

#include "platform/common/display_width_table.h"

namespace {

// Whether c lies in one of the sorted, packed ranges of the table.
template <int N>
bool in(const uint32_t (&table)[N], uint32_t c) {
    int low = 0, high = N - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        uint32_t first = table[middle] >> 11;
        if (c < first) {
            high = middle - 1;
        } else if (c > first + (table[middle] & 0x7FF)) {
            low = middle + 1;
        } else {
            return true;
        }
    }
    return false;
}

// One character of the shown name: where it starts in the input, how many
// input bytes it spans, what it shows as.
struct glyph {
    uint16_t length;  // input bytes
    uint8_t bytes;    // output bytes
    uint8_t width;    // columns
    bool replaced;    // shown as "?"
};

// Decodes the UTF-8 character at `s`; a byte that does not start a valid,
// shortest-form sequence stands alone and is replaced.
glyph next_glyph(const unsigned char* s) {
    glyph g = {1, 1, 1, true};
    unsigned char lead = s[0];
    uint32_t c = 0;
    int extra = 0;
    if (lead < 0x80) {
        c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        c = lead & 0x1Fu;
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        c = lead & 0x0Fu;
        extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        c = lead & 0x07u;
        extra = 3;
    } else {
        return g;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) return g;
        c = (c << 6) | (s[i] & 0x3Fu);
    }
    static const uint32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};
    if (c < SMALLEST[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return g;
    int width = common_display_width(c);
    g.length = static_cast<uint16_t>(extra + 1);
    if (width < 0) return g;
    g.bytes = static_cast<uint8_t>(extra + 1);
    g.width = static_cast<uint8_t>(width);
    g.replaced = false;
    return g;
}

// Appends the input characters [from, to) to out; stops before a character
// that would pass `columns` or `room` bytes. Returns the new end of out.
uint16_t copy(const unsigned char* name, uint16_t from, uint16_t to, char* out, uint16_t at,
              uint16_t room, int columns) {
    int used = 0;
    while (from < to) {
        glyph g = next_glyph(name + from);
        if (used + g.width > columns || at + g.bytes > room) break;
        if (g.replaced) {
            out[at++] = '?';
        } else {
            for (int i = 0; i < g.bytes; ++i) out[at++] = static_cast<char>(name[from + i]);
        }
        used += g.width;
        from = static_cast<uint16_t>(from + g.length);
    }
    return at;
}

const int EXTENSION_COLUMNS = 8;  // the point included

}  // namespace

int common_display_width(uint32_t c) {
    if (in(WIDTH_UNSAFE, c)) return -1;
    if (in(WIDTH_ZERO, c)) return 0;
    if (in(WIDTH_WIDE, c)) return 2;
    return 1;
}

void common_display_name(const char* text, char* out, uint16_t out_size, uint8_t columns) {
    if (out_size == 0) return;  // no room even for the terminator
    const unsigned char* name = reinterpret_cast<const unsigned char*>(text);
    uint16_t room = static_cast<uint16_t>(out_size - 1);  // the terminator

    // One look at the whole name: its width, its shown length, where the
    // extension starts and how wide it is.
    uint16_t end = 0;
    int width = 0, bytes = 0;
    uint16_t dot = 0;
    int width_at_dot = 0, bytes_at_dot = 0;
    while (name[end] != '\0') {
        glyph g = next_glyph(name + end);
        if (name[end] == '.' && end > 0) {
            dot = end;
            width_at_dot = width;
            bytes_at_dot = bytes;
        }
        width += g.width;
        bytes += g.bytes;
        end = static_cast<uint16_t>(end + g.length);
    }
    if (width <= columns && bytes <= room) {
        out[copy(name, 0, end, out, 0, room, columns)] = '\0';
        return;
    }

    // Shortened, the name needs a column and a byte for the "~".
    if (columns == 0 || room == 0) {
        out[0] = '\0';
        return;
    }
    // The extension is kept where it takes at most half the columns and a
    // quarter of the room: the start keeps a part of its own.
    int extension_width = dot ? width - width_at_dot : 0;
    int extension_bytes = dot ? bytes - bytes_at_dot : 0;
    if (extension_width > EXTENSION_COLUMNS || extension_width > columns / 2 || extension_bytes > room / 4) {
        dot = 0;
        extension_width = extension_bytes = 0;
    }
    uint16_t start_end = dot ? dot : end;
    uint16_t at = copy(name, 0, start_end, out, 0,
                       static_cast<uint16_t>(room - 1 - extension_bytes),
                       columns - 1 - extension_width);
    out[at++] = '~';
    if (dot) at = copy(name, dot, end, out, at, room, extension_width);
    out[at] = '\0';
}
