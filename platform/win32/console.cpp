// Standard output. On a console: UTF-16 through WriteConsoleW, so the
// u-umlaut and every name show right whatever the code page, and the
// cursor is placed in the visible window. Redirected: CR LF line ends and
// the console's output code page, as DOS would have written it.
// Output is held in one buffer; on a console it goes out before every wait.
#include <windows.h>

#include "platform/console.h"
#include "platform/console_held.h"

namespace {

HANDLE out;
bool console;        // a console, not a file or pipe
bool vt;             // the console reads VT sequences
wchar_t held[32768];
unsigned held_length;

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

void write_bytes(const char* bytes, DWORD count) {
    while (count > 0) {
        DWORD done = 0;
        if (!WriteFile(out, bytes, count, &done, nullptr) || done == 0) return;
        bytes += done;
        count -= done;
    }
}

void put(const wchar_t* text, unsigned length) {
    if (held_length + length > sizeof held / sizeof held[0]) console_flush();
    for (unsigned i = 0; i < length; ++i) held[held_length++] = text[i];
}

// One character; a line break is CR LF when redirected.
void put_char(wchar_t c) {
    if (c == L'\n' && !console) put(L"\r\n", 2);
    else put(&c, 1);
}

}  // namespace

void console_flush() {
    start();
    if (held_length == 0) return;
    if (console) {
        DWORD done;
        for (unsigned at = 0; at < held_length; at += done)
            if (!WriteConsoleW(out, held + at, held_length - at, &done, nullptr) || done == 0) break;
    } else {
        UINT page = GetConsoleOutputCP();
        if (page == 0) page = GetOEMCP();  // no console at all
        static char bytes[sizeof held / sizeof held[0] * 4];
        int count = WideCharToMultiByte(page, 0, held, static_cast<int>(held_length), bytes,
                                        sizeof bytes, nullptr, nullptr);
        if (count > 0) write_bytes(bytes, static_cast<DWORD>(count));
    }
    held_length = 0;
}

void console_before_wait() {
    start();
    if (console) console_flush();
}

void console_print(const char* text) {
    start();
    for (; *text != '\0'; ++text)
        put_char(*text == '\x81' ? L'\u00FC' : static_cast<wchar_t>(static_cast<unsigned char>(*text)));
}

void console_print_name(const char* name) {
    start();
    wchar_t wide[128];
    int length = MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 128);
    for (int i = 0; i + 1 < length; ++i) put_char(wide[i]);
}

void console_place_cursor(uint8_t column, uint8_t line) {
    start();
    if (!console) return;
    if (vt) {
        // The console clamps a line below its window to the bottom line.
        wchar_t sequence[16];
        wsprintfW(sequence, L"\x1b[%u;%uH", line, column);
        put(sequence, static_cast<unsigned>(lstrlenW(sequence)));
        return;
    }
    // Older consoles: place it in the visible window, not the scroll-back.
    console_flush();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    SHORT x = static_cast<SHORT>(info.srWindow.Left + column - 1);
    SHORT y = static_cast<SHORT>(info.srWindow.Top + line - 1);
    if (x > info.srWindow.Right) x = info.srWindow.Right;
    if (y > info.srWindow.Bottom) y = info.srWindow.Bottom;
    SetConsoleCursorPosition(out, COORD{x, y});
}
