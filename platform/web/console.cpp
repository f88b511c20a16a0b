// The page's screen: texts and names go to it as they are; the page draws
// code page 437 and UTF-8 alike.
#include "platform/console.h"
#include "platform/web/imports.h"

namespace {

uint32_t length_of(const char* text) {
    uint32_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

}  // namespace

void console_print(const char* text) { web_print_text(text, length_of(text)); }
void console_print_name(const char* name) { web_print_name(name, length_of(name)); }
void console_place_cursor(uint8_t column, uint8_t line) { web_place_cursor(column, line); }
