// Console text output and cursor placement.
#pragma once
#include <stdint.h>

// Prints one of the program's own texts. "\n" is a line break; the byte
// 0x81 is the u-umlaut of code page 437 and comes out in the console's
// own character set.
void console_print(const char* text);

// Prints a name exactly as the listing prepared it for this console.
void console_print_name(const char* name);

// Moves the cursor; column and line count from 1 at the top-left corner.
void console_place_cursor(uint8_t column, uint8_t line);

// Writes out whatever is held back; true when every text printed so far
// was written in full (not on a full disk or a closed output).
bool console_flush();
