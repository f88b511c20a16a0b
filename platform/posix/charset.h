// The terminal's character set, as the locale names it.
#pragma once

enum charset {
    CHARSET_UTF8,
    CHARSET_LATIN,  // ISO-8859-1 and -15: one byte a character
    CHARSET_ASCII,  // anything else: only ASCII is sure to show right
};

charset terminal_charset();

// The same, from what the locale tells: its codeset (nl_langinfo) and its
// name (setlocale), which may be null.
charset charset_of_locale(const char* codeset, const char* locale);
