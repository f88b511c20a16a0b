#include "platform/common/console_buffered.h"
#include "run/command.h"

int main(int argc, char** argv) {
    int status = quibrax_command(argc == 2 ? argv[1] : "", true);
    common_console_flush();
    return status;
}
