// SCREEN.COM: writes the characters of the colour text screen (80
// columns, as many lines as the BIOS says) to SCREEN.TXT, one line of 80
// characters and CR LF per screen line.
#include "platform/dos/bios_screen_size.h"
#include "platform/dos/dos_close.h"
#include "platform/dos/dos_create.h"
#include "platform/dos/dos_write.h"
#include "platform/dos/far_memory.h"

namespace {

char text[50 * 82];

}  // namespace

extern "C" int dos_main() {
    uint16_t lines = bios_screen_lines();
    uint16_t at = 0;
    for (uint16_t line = 0; line < lines && line < 50; ++line) {
        for (uint16_t column = 0; column < 80; ++column)
            text[at++] = static_cast<char>(far_byte(0xB800, static_cast<uint16_t>((line * 80 + column) * 2)));
        text[at++] = '\r';
        text[at++] = '\n';
    }
    uint16_t file;
    if (dos_create("SCREEN.TXT", 0, &file)) return 1;
    dos_write(file, text, at);
    dos_close(file);
    return 0;
}
