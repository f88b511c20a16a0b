// TICKS.COM: prints the BIOS tick count, so that a batch file can time a
// program between two calls.
#include "platform/dos/bios_ticks.h"
#include "platform/dos/dos_write.h"
#include "tests/dos/number.h"

extern "C" int dos_main() {
    char line[16];
    char* at = put_number(line, bios_ticks());
    *at++ = '\r';
    *at++ = '\n';
    dos_write(1, line, static_cast<uint16_t>(at - line));
    return 0;
}
