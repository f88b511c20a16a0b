// What the page gives the run: every platform service is an import of the
// module "quibrax", declared by name, so that one the page does not give
// is a link error, not a silent import. The ones declared with
// QUIBRAX_SUSPENDING may suspend: the page answers them with a promise
// and the run waits for it (JSPI, or asyncify, which the build tells
// exactly these names by reading them from this file). The page answers
// every other import at once.
#pragma once
#include <stdint.h>

#define QUIBRAX_IMPORT(name) __attribute__((import_module("quibrax"), import_name(name)))
#define QUIBRAX_SUSPENDING(name) QUIBRAX_IMPORT(name)

extern "C" {
// Texts of the run, in code page 437 (0x81 is the u-umlaut).
QUIBRAX_IMPORT("print_text") void web_print_text(const char* bytes, uint32_t length);
// Names, as the shared display made them: safe UTF-8 of at most 18 columns.
QUIBRAX_IMPORT("print_name") void web_print_name(const char* bytes, uint32_t length);
QUIBRAX_IMPORT("place_cursor") void web_place_cursor(uint32_t column, uint32_t line);

// performance.now(), in microseconds.
QUIBRAX_IMPORT("now_us") double web_now_us();
// Saves the note's copies written so far, then sleeps about that long;
// gives 1 where the page was hidden meanwhile (its timers held back).
QUIBRAX_SUSPENDING("sleep_us") int32_t web_sleep_us(double us);

// The folder's files: the first or next name (UTF-8, terminated, cut to
// `room` bytes) and size; 0 while one was delivered.
QUIBRAX_SUSPENDING("list_first") int32_t web_list_first(char* name, uint32_t room, uint64_t* size);
QUIBRAX_SUSPENDING("list_next") int32_t web_list_next(char* name, uint32_t room, uint64_t* size);

// The note file: a handle of 0 or more, or -1. A copy written is held by
// the page until the next sleep or the close saves it.
QUIBRAX_SUSPENDING("note_make") int32_t web_note_make(const char* name, uint32_t length);
QUIBRAX_IMPORT("note_write") void web_note_write(int32_t note, const char* bytes, uint32_t length);
QUIBRAX_SUSPENDING("note_close") void web_note_close(int32_t note);
}
