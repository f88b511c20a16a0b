// Standard output, held in one buffer: on a terminal it goes out before
// every wait, so a file whose steps do not wait costs one write, not 240.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/posix/charset.h"
#include "platform/console_held.h"

namespace {

char held[65536];
size_t held_length;

bool on_terminal() {
    static int known = -1;
    if (known < 0) known = isatty(STDOUT_FILENO) ? 1 : 0;
    return known == 1;
}

void put(const char* bytes, size_t length) {
    if (held_length + length > sizeof held) console_flush();
    memcpy(held + held_length, bytes, length);
    held_length += length;
}

}  // namespace

void console_flush() {
    size_t done = 0;
    while (done < held_length) {
        ssize_t n = write(STDOUT_FILENO, held + done, held_length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // nobody to show it to; the run goes on
        done += static_cast<size_t>(n);
    }
    held_length = 0;
}

void console_before_wait() {
    if (on_terminal()) console_flush();
}

void console_print(const char* text) {
    static const char* const U_UMLAUT[] = {"\xC3\xBC", "\xFC", "ue"};
    for (const char* run = text; *run != '\0';) {
        size_t plain = strcspn(run, "\x81");
        put(run, plain);
        run += plain;
        if (*run == '\x81') {
            const char* u = U_UMLAUT[terminal_charset()];
            put(u, strlen(u));
            ++run;
        }
    }
}

void console_print_name(const char* name) {
    put(name, strlen(name));
}

void console_place_cursor(uint8_t column, uint8_t line) {
    // A terminal shorter than `line` puts the cursor on its bottom line.
    if (!on_terminal()) return;
    char sequence[16];
    int length = snprintf(sequence, sizeof sequence, "\033[%u;%uH", line, column);
    put(sequence, static_cast<size_t>(length));
}
