#include "platform/console_held.h"
#include "run/run.h"

int main() {
    int status = quibrax_run();
    console_flush();
    return status;
}
