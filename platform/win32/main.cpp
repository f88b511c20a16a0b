#include "platform/common/common_console_held.h"
#include "run/run.h"

int main() {
    int status = quibrax_run();
    common_console_flush();
    return status;
}
