// What a console that holds its output in a buffer (POSIX, Windows) adds
// to the common interface.
#pragma once

// Writes out what is held. Called before the process ends.
void console_flush();

// Called before the process sleeps: on a terminal or console every text
// printed so far must be on the screen while it waits.
void console_before_wait();
