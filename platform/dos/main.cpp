#include <stdint.h>

#include "run/command.h"

// The command tail in the program's PSP (com.ld): its length, then what
// was typed after the name, ended by CR.
extern "C" char dos_command_tail[128];

// Called by the start-up; the result becomes the exit status.
extern "C" int dos_main() {
    char* word = dos_command_tail + 1;
    word[static_cast<uint8_t>(dos_command_tail[0]) & 0x7F] = '\0';  // over the CR
    //PLANT
    return quibrax_command(word, true);
}
