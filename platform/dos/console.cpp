// Standard output through DOS (handle 1, unbuffered), cursor through the
// BIOS video service.
#include "platform/console.h"
#include "platform/dos/bios_screen_size.h"
#include "platform/dos/bios_set_cursor.h"
#include "platform/dos/dos_write.h"

namespace {

const uint16_t STANDARD_OUTPUT = 1;
bool failed;  // a write was short: a full disk

void write_out(const char* bytes, uint16_t count) {
    if (count != 0 && dos_write(STANDARD_OUTPUT, bytes, count)) failed = true;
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

}  // namespace

void console_print(const char* text) { print(text); }
void console_print_name(const char* name) { print(name); }
bool console_flush() { return !failed; }

void console_place_cursor(uint8_t column, uint8_t line) {
    if (column < 1 || line < 1 || column > bios_screen_columns() || line > bios_screen_lines()) return;
    bios_set_cursor(static_cast<uint8_t>(line - 1), static_cast<uint8_t>(column - 1));
}
