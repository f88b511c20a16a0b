// Standard output, buffered (platform/common/console_buffered.h). The u-umlaut is written
// in the locale's character set; the cursor is placed by a VT sequence.
// A pipe whose reader has gone ends the run by SIGPIPE, as it ends any
// Unix program (and as Ctrl-C does); where SIGPIPE is ignored, the text is
// dropped and the run goes on.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/common/backend.h"
#include "platform/common/console_buffered.h"
#include "platform/posix/charset.h"

bool backend_console_is_terminal() {
    static int known = -1;
    if (known < 0) known = isatty(STDOUT_FILENO) ? 1 : 0;
    return known == 1;
}

bool backend_console_write_out(const char* bytes, uint32_t length) {
    uint32_t done = 0;
    while (done < length) {
        ssize_t n = write(STDOUT_FILENO, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<uint32_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Standard output was left non-blocking: wait until the reader
            // makes room.
            pollfd p = {STDOUT_FILENO, POLLOUT, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR) return false;
            if (p.revents & (POLLERR | POLLNVAL)) return false;
        } else {
            return false;  // a real error: nobody to show it to
        }
    }
    return true;
}

void console_print(const char* text) {
    static const char* const U_UMLAUT[] = {"\xC3\xBC", "\xFC", "ue"};
    for (const char* run = text; *run != '\0';) {
        size_t plain = strcspn(run, "\x81");
        common_console_buffer(run, static_cast<uint32_t>(plain));
        run += plain;
        if (*run == '\x81') {
            const char* u = U_UMLAUT[terminal_charset()];
            common_console_buffer(u, static_cast<uint32_t>(strlen(u)));
            ++run;
        }
    }
}

void console_print_name(const char* name) {
    common_console_buffer(name, static_cast<uint32_t>(strlen(name)));
}

void console_place_cursor(uint8_t column, uint8_t line) {
    // A terminal shorter than `line` puts the cursor on its bottom line.
    if (!backend_console_is_terminal()) return;
    char sequence[16];
    int length = snprintf(sequence, sizeof sequence, "\033[%u;%uH", line, column);
    common_console_buffer(sequence, static_cast<uint32_t>(length));
}
