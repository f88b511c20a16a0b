// SCREEN.COM: writes the characters of the colour text screen (80
// columns, as many lines as the BIOS says) to SCREEN.TXT, one line of 80
// characters and CR LF per screen line.
#include "platform/dos/int21.h"

namespace {

uint8_t screen_byte(uint16_t offset) {
    uint8_t value;
    asm volatile("movw $0xB800, %%ax\n\tmovw %%ax, %%fs\n\tmovb %%fs:(%k1), %0"
                 : "=q"(value)
                 : "r"(static_cast<uint32_t>(offset))
                 : "eax", "memory");
    return value;
}

char text[50 * 82];

}  // namespace

extern "C" int dos_main() {
    uint8_t last_row = static_cast<uint8_t>(low_memory_dword(0x484));
    uint16_t lines = last_row ? last_row + 1 : 25;
    uint16_t at = 0;
    for (uint16_t line = 0; line < lines && line < 50; ++line) {
        for (uint16_t column = 0; column < 80; ++column)
            text[at++] = static_cast<char>(screen_byte(static_cast<uint16_t>((line * 80 + column) * 2)));
        text[at++] = '\r';
        text[at++] = '\n';
    }
    dos_registers create = {0x3C00, 0, 0, offset_of("SCREEN.TXT")};
    if (int21(&create)) return 1;
    dos_registers write = {0x4000, create.ax, at, offset_of(text)};
    int21(&write);
    dos_registers close = {0x3E00, create.ax, 0, 0};
    int21(&close);
    return 0;
}
