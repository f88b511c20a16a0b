// Console output buffered in one buffer of 64 KiB, for the back ends whose
// writes are system calls (POSIX, Windows): on a terminal it goes out
// before every wait, so a file whose steps do not wait costs one write, not
// 240; redirected, it goes out when the buffer is full and at the end.
// The back end does the writing (platform/common/backend.h).
#pragma once
#include <stdint.h>

enum { CONSOLE_BUFFERED_BYTES = 65536 };

// Adds bytes to the buffer; writes the buffered ones out first where they
// would not fit. A call's bytes are never split between two writes.
void common_console_buffer(const char* bytes, uint32_t length);

// Writes out what is buffered. Called before the process ends. Whether
// every write was whole is what console_flush (platform/console.h) tells.
void common_console_flush();

// Called before the process sleeps: on a terminal or console every text
// printed so far must be on the screen while it waits.
void common_console_before_wait();
