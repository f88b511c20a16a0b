// The answers to --version and --help, and the check that picks them.
#include "run/command.h"

#include "platform/console.h"
#include "run/run.h"
#include "run/version.h"

namespace {

const char VERSION_TEXT[] = "quibrax " QUIBRAX_VERSION "\n";

bool same(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace

int quibrax_command(const char* word, bool slash_help, const char* usage) {
    if (quibrax_runs_prank(word, slash_help)) return quibrax_run();
    console_print(same(word, "--version") ? VERSION_TEXT : usage);
    // As any command-line tool: an answer that never arrived is a failure.
    return console_flush() ? 0 : 1;
}
