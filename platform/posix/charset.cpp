#include "platform/posix/charset.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>

namespace {

// A codeset's name, told apart by its letters and digits alone:
// "UTF-8", "utf8", "ISO-8859-15", "iso885915" ...
charset by_name(const char* name, size_t length) {
    char plain[16];
    size_t n = 0;
    for (size_t i = 0; i < length && n + 1 < sizeof plain; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) plain[n++] = c;
    }
    plain[n] = '\0';
    if (strcmp(plain, "utf8") == 0) return CHARSET_UTF8;
    if (strcmp(plain, "iso88591") == 0 || strcmp(plain, "iso885915") == 0) return CHARSET_LATIN;
    return CHARSET_ASCII;
}

}  // namespace

// Asked each time: both are lookups, not system calls.
charset terminal_charset() {
    return charset_of_locale(nl_langinfo(CODESET), setlocale(LC_CTYPE, nullptr));
}

charset charset_of_locale(const char* codeset, const char* locale) {
    charset set = by_name(codeset, strlen(codeset));
    if (set != CHARSET_UTF8) return set;
    // musl calls every locale but C UTF-8; the locale's own name, as in
    // "de_DE.ISO-8859-1@euro", tells what the terminal really is.
    const char* dot = locale ? strchr(locale, '.') : nullptr;
    if (!dot) return set;
    ++dot;
    return by_name(dot, strcspn(dot, "@"));
}
