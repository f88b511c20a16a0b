// The answers to --version and --help, and the check that picks them.
#include "run/command.h"

#include "platform/console.h"
#include "run/run.h"
#include "run/version.h"

namespace {

const char VERSION_TEXT[] = "quibrax " QUIBRAX_VERSION "\n";
// ASCII, short: the DOS program has to stay within 4 KiB.
const char HELP_TEXT[] =
    "Usage: quibrax  (no arguments)\n"
    "An April Fool's prank: fakes compressing this directory for an hour,\n"
    "then leaves the note LIESMICH.QBX. Ctrl-C stops it.\n"
    "Manual: man 6 quibrax, or README.TXT.\n";

bool same(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace

int quibrax_command(const char* word, bool slash_help) {
    const char* text = HELP_TEXT;
    if (same(word, "--version")) text = VERSION_TEXT;
    else if (!same(word, "--help") && !(slash_help && same(word, "/?"))) return quibrax_run();
    console_print(text);
    return 0;
}
