#include "platform/win32/console_win32.h"
#include "run/run.h"

int main() {
    int status = quibrax_run();
    console_flush();
    return status;
}
