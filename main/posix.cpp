#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include "platform/common/console_buffered.h"
#include "platform/posix/prank.h"
#include "run/command.h"

int main(int argc, char** argv) {
    // A standard descriptor that was closed would be the next one opened:
    // the note file must never become standard output. /dev/null takes its
    // place read-only, so writing to it still fails as it did.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDONLY) != fd) return 255;
    setlocale(LC_CTYPE, "");  // the terminal's character set
    const char* word = argc == 2 ? argv[1] : "";
    // The answers leave the terminal and the signals alone.
    bool prank = quibrax_runs_prank(word, false);
    if (prank) prank_begin();
    int status = quibrax_command(word, false, QUIBRAX_USAGE_POSIX);
    common_console_flush();
    if (prank) prank_end();
    return status;
}
