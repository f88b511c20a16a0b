#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include "platform/common/console_buffered.h"
#include "run/command.h"

int main(int argc, char** argv) {
    // A standard descriptor that was closed would be the next one opened:
    // the note file must never become standard output.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return 255;
    setlocale(LC_CTYPE, "");  // the terminal's character set
    int status = quibrax_command(argc == 2 ? argv[1] : "", false);
    common_console_flush();
    return status;
}
