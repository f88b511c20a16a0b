#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include "platform/common/console_buffered.h"
#include "run/run.h"

int main() {
    // A standard descriptor that was closed would be the next one opened:
    // the note file must never become standard output.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return 255;
    setlocale(LC_CTYPE, "");  // the terminal's character set
    int status = quibrax_run();
    common_console_flush();
    return status;
}
