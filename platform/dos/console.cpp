// Standard output through DOS (handle 1, unbuffered), cursor through the
// BIOS video service.
#include "platform/console.h"
#include "platform/dos/int21.h"

namespace {

void write_out(const char* bytes, uint16_t count) {
    if (count == 0) return;
    dos_registers r = {0x4000, 1, count, offset_of(bytes)};
    int21(&r);
}

// Texts and names alike are code page 437 already; only line ends change.
void print(const char* text) {
    while (*text != '\0') {
        uint16_t run = 0;
        while (text[run] != '\0' && text[run] != '\n') ++run;
        write_out(text, run);
        text += run;
        if (*text == '\n') {
            write_out("\r\n", 2);
            ++text;
        }
    }
}

const uint16_t BIOS_COLUMNS = 0x44A;    // word: columns of the video mode
const uint16_t BIOS_LAST_ROW = 0x484;   // byte: rows - 1 (EGA and later; 0 before)

}  // namespace

void console_print(const char* text) { print(text); }
void console_print_name(const char* name) { print(name); }

void console_place_cursor(uint8_t column, uint8_t line) {
    uint16_t columns = static_cast<uint16_t>(low_memory_dword(BIOS_COLUMNS));
    uint8_t last_row = static_cast<uint8_t>(low_memory_dword(BIOS_LAST_ROW));
    uint16_t lines = last_row ? last_row + 1 : 25;
    if (column < 1 || line < 1 || column > columns || line > lines) return;
    uint16_t position = static_cast<uint16_t>(((line - 1) << 8) | (column - 1));
    // Some BIOSes do not keep BP, SI or DI across INT 10h.
    uint16_t ax = 0x0200, bx = 0;
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax), "+b"(bx), "+d"(position)
                 :
                 : "esi", "edi", "cc", "memory");
}
