/*
 * Runs the prank and passes on its exit status.
 */
#include "platform/common/console_buffered.h"
#include "run/run.h"

int main() {
    int status = quibrax_run();
    // No wait follows the closing text, so it may still be buffered.
    common_console_flush();
    return status;
}
