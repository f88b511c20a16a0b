#include <locale.h>

#include "platform/console_held.h"
#include "run/run.h"

int main() {
    setlocale(LC_CTYPE, "");  // the terminal's character set
    int status = quibrax_run();
    console_flush();
    return status;
}
