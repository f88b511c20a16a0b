/*
 * Collects output in one static buffer, which goes out when the next piece would not fit or on a
 * flush.
 */
#include "platform/common/common_console_held.h"

namespace {

char held[CONSOLE_HELD_BYTES];
uint32_t held_length;

}  // namespace

void common_console_hold(const char* bytes, uint32_t length) {
    if (held_length + length > sizeof held) common_console_flush();
    // Longer than the whole buffer: nothing of ours is, but stay safe.
    if (length > sizeof held) {
        // The flush above has emptied the buffer, so these bytes still follow the earlier ones.
        common_console_write_out(bytes, length);
        return;
    }
    for (uint32_t i = 0; i < length; ++i) held[held_length++] = bytes[i];
}

void common_console_flush() {
    if (held_length == 0) return;
    common_console_write_out(held, held_length);
    held_length = 0;
}

void common_console_before_wait() {
    if (common_console_is_terminal()) common_console_flush();
}
