// Standard output, buffered (platform/common/console_buffered.h) as UTF-8. On a console:
// UTF-16 through WriteConsoleW, so the u-umlaut and every name show right
// whatever the code page, and the cursor is placed in the visible window.
// Redirected: CR LF line ends and the console's output code page, as DOS
// would have written it.
#include <windows.h>

#include "platform/console.h"
#include "platform/common/backend.h"
#include "platform/common/console_buffered.h"

namespace {

HANDLE out;
bool console;  // a console, not a file or pipe
bool vt;       // the console reads VT sequences

// Wine's console accepts VT sequences but, drawn on a Unix terminal, turns
// each cursor move into a new line; its console API places the cursor right.
bool under_wine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void start() {
    if (out) return;
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    console = GetConsoleMode(out, &mode) != 0;
    vt = console && !under_wine() && SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool write_bytes(const char* bytes, DWORD count) {
    while (count > 0) {
        DWORD done = 0;
        if (!WriteFile(out, bytes, count, &done, nullptr) || done == 0) return false;
        bytes += done;
        count -= done;
    }
    return true;
}

void buffer(const char* text) { common_console_buffer(text, static_cast<uint32_t>(lstrlenA(text))); }

// One text; a line break is CR LF when redirected.
void print(const char* text) {
    start();
    for (; *text != '\0'; ++text) {
        if (*text == '\n' && !console) buffer("\r\n");
        else if (*text == '\x81') buffer("\xC3\xBC");
        else common_console_buffer(text, 1);
    }
}

}  // namespace

bool backend_console_is_terminal() {
    start();
    return console;
}

bool backend_console_write_out(const char* bytes, uint32_t length) {
    start();
    static wchar_t wide[CONSOLE_BUFFERED_BYTES];
    int count = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(length), wide,
                                    CONSOLE_BUFFERED_BYTES);
    if (count <= 0) return false;
    if (console) {
        DWORD done;
        for (int at = 0; at < count; at += static_cast<int>(done))
            if (!WriteConsoleW(out, wide + at, static_cast<DWORD>(count - at), &done, nullptr) ||
                done == 0)
                return false;
        return true;
    }
    UINT page = GetConsoleOutputCP();
    if (page == 0) page = GetOEMCP();  // no console at all
    static char paged[CONSOLE_BUFFERED_BYTES * 4];
    int paged_count = WideCharToMultiByte(page, 0, wide, count, paged, sizeof paged, nullptr, nullptr);
    return paged_count > 0 && write_bytes(paged, static_cast<DWORD>(paged_count));
}

void console_print(const char* text) { print(text); }

// A name is safe UTF-8 already, without line breaks; its bytes go as they
// are (0x81 is a continuation byte there, not the u-umlaut).
void console_print_name(const char* name) {
    start();
    buffer(name);
}

void console_place_cursor(uint8_t column, uint8_t line) {
    start();
    if (!console) return;
    if (vt) {
        // The console clamps a line below its window to the bottom line.
        char sequence[16];
        wsprintfA(sequence, "\x1b[%u;%uH", line, column);
        buffer(sequence);
        return;
    }
    // Older consoles: place it in the visible window, not the scroll-back.
    common_console_flush();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    SHORT x = static_cast<SHORT>(info.srWindow.Left + column - 1);
    SHORT y = static_cast<SHORT>(info.srWindow.Top + line - 1);
    if (x > info.srWindow.Right) x = info.srWindow.Right;
    if (y > info.srWindow.Bottom) y = info.srWindow.Bottom;
    SetConsoleCursorPosition(out, COORD{x, y});
}
