#include <stdint.h>

#include "run/command.h"

// The command tail in the program's PSP (com.ld): its length, then what
// was typed after the name, ended by CR.
extern "C" char dos_command_tail[128];

// Called by the start-up; the result becomes the exit status.
extern "C" int dos_main() {
    char* word = dos_command_tail + 1;
    char* end = word + (dos_command_tail[0] & 0x7F);
    // Blanks cut at both ends: COMMAND.COM leaves the one before a
    // redirection ("/? > PRN" gives " /? ").
    do *end = '\0';  // first over the CR
    while (end > word && static_cast<uint8_t>(*--end) <= ' ');
    while (static_cast<uint8_t>(*word - 1) < ' ') ++word;
    return quibrax_command(word, true, QUIBRAX_USAGE_DOS);
}
