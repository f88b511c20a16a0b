#include "platform/common/console_buffered.h"

#include "platform/common/backend.h"
#include "platform/console.h"

namespace {

char buffered[CONSOLE_BUFFERED_BYTES];
uint32_t buffered_length;
bool failed;  // a write was short

}  // namespace

void common_console_buffer(const char* bytes, uint32_t length) {
    if (buffered_length + length > sizeof buffered) common_console_flush();
    // Longer than the whole buffer: nothing of ours is, but stay safe.
    if (length > sizeof buffered) {
        if (!backend_console_write_out(bytes, length)) failed = true;
        return;
    }
    for (uint32_t i = 0; i < length; ++i) buffered[buffered_length++] = bytes[i];
}

void common_console_flush() {
    if (buffered_length == 0) return;
    if (!backend_console_write_out(buffered, buffered_length)) failed = true;
    buffered_length = 0;
}

bool console_flush() {
    common_console_flush();
    return !failed;
}

void common_console_before_wait() {
    if (backend_console_is_terminal()) common_console_flush();
}
