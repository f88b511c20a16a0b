#include "platform/display_name.h"

namespace {

struct range {
    uint32_t first;
    uint32_t last;
};

// Never sent to a terminal: C0 and C1 controls, line and paragraph
// separators, the bidirectional overrides and isolates, noncharacters.
const range UNSAFE[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x061C, 0x061C}, {0x200E, 0x200F},
    {0x2028, 0x202E}, {0x2066, 0x2069}, {0xFFF9, 0xFFFB}, {0xFFFE, 0xFFFF},
};

const range ZERO_WIDTH[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},
    {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200D},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
    {0xE0100, 0xE01EF},
};

const range WIDE[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <int N>
bool in(const range (&table)[N], uint32_t c) {
    for (int i = 0; i < N; ++i)
        if (c >= table[i].first && c <= table[i].last) return true;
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
    int width = display_width(c);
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

int encode_utf8(uint32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    int length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    static const unsigned char LEAD[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    out[0] = static_cast<char>(LEAD[length] | c);
    return length;
}

int display_width(uint32_t c) {
    if (in(UNSAFE, c)) return -1;
    if (in(ZERO_WIDTH, c)) return 0;
    if (in(WIDE, c)) return 2;
    return 1;
}

void display_name(const char* text, char* out, uint16_t out_size, uint8_t columns) {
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

    int extension_width = dot ? width - width_at_dot : 0;
    int extension_bytes = dot ? bytes - bytes_at_dot : 0;
    if (extension_width > EXTENSION_COLUMNS || extension_bytes > room / 4) {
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
