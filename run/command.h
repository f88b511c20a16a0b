// What the command line asks for: the version, the usage, or the prank.
// Every back end's main hands its arguments here; the texts live here only.
#pragma once

// `word` is the command line's one argument, or "" when there are none or
// several. "--version" and "--help" (and "/?" where `slash_help` is set, as
// on DOS and Windows) print their text and give 0; anything else runs the
// prank and gives its exit status.
int quibrax_command(const char* word, bool slash_help);

// Whether quibrax_command runs the prank for `word` rather than answer: a
// back end prepares the process for the run alone. Inline, so that a back
// end with no use for it (DOS, whose 4 KiB count) carries none of it.
inline bool quibrax_runs_prank(const char* word, bool slash_help) {
    const char* const answers[] = {"--version", "--help", slash_help ? "/?" : ""};
    for (const char* answer : answers) {
        const char* a = word;
        while (*a != '\0' && *a == *answer) {
            ++a;
            ++answer;
        }
        if (*a == *answer && *word != '\0') return false;
    }
    return true;
}
