// A console holds keys typed while nobody reads them in its input buffer,
// unseen, and the shell reads them as its next command once the program
// has ended: they are dropped there. Ctrl-C and Ctrl-Break never reach the
// buffer; they go to the handlers, the system's last, which ends the
// process as ever.
#include <windows.h>

#include "platform/win32/session.h"

namespace {

HANDLE input;  // standard input where it is a console

void drop_typed_keys() {
    if (input) FlushConsoleInputBuffer(input);
}

BOOL WINAPI on_break(DWORD) {
    drop_typed_keys();
    return FALSE;  // on to the next handler, which ends the run
}

}  // namespace

void win32_session_begin() {
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (in == INVALID_HANDLE_VALUE || !in || !GetConsoleMode(in, &mode)) return;
    input = in;
    SetConsoleCtrlHandler(on_break, TRUE);
    // A look that takes nothing. Wine's console, drawn on a Unix terminal,
    // leaves the terminal echoing keys until input is first asked for.
    INPUT_RECORD record;
    DWORD seen;
    PeekConsoleInputW(input, &record, 1, &seen);
}

void win32_session_end() {
    SetThreadExecutionState(ES_CONTINUOUS);
    drop_typed_keys();
}
