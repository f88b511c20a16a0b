#include "platform/common/console_buffered.h"
#include "platform/win32/session.h"
#include "run/command.h"

int main(int argc, char** argv) {
    win32_session_begin();
    int status = quibrax_command(argc == 2 ? argv[1] : "", true, QUIBRAX_USAGE_WINDOWS);
    common_console_flush();
    win32_session_end();
    return status;
}
