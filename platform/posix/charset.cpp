#include "platform/posix/charset.h"

#include <langinfo.h>
#include <strings.h>

// Asked each time: nl_langinfo is a lookup, not a system call.
charset terminal_charset() {
    const char* name = nl_langinfo(CODESET);
    if (strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "utf8") == 0) return CHARSET_UTF8;
    if (strcasecmp(name, "ISO-8859-1") == 0 || strcasecmp(name, "ISO-8859-15") == 0)
        return CHARSET_LATIN;
    return CHARSET_ASCII;
}
