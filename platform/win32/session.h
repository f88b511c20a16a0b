// What holds while the program runs, from its start to its end.
#pragma once

// Keeps the display on and the machine awake, as the page's wake lock
// keeps the screen on for the hour. Where standard input is a console,
// keys typed from now on are dropped at the end, Ctrl-C's end included.
void win32_session_begin();

// Lets the display and the machine sleep again, and drops what was typed
// meanwhile, so that none of it turns into a command at the prompt.
void win32_session_end();
