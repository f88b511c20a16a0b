#include "platform/console_held.h"

namespace {

char held[CONSOLE_HELD_BYTES];
uint32_t held_length;

}  // namespace

void console_hold(const char* bytes, uint32_t length) {
    if (held_length + length > sizeof held) console_flush();
    // Longer than the whole buffer: nothing of ours is, but stay safe.
    if (length > sizeof held) {
        console_write_out(bytes, length);
        return;
    }
    for (uint32_t i = 0; i < length; ++i) held[held_length++] = bytes[i];
}

void console_flush() {
    if (held_length == 0) return;
    console_write_out(held, held_length);
    held_length = 0;
}

void console_before_wait() {
    if (console_is_terminal()) console_flush();
}
