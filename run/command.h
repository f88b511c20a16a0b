// What the command line asks for: the version, the usage, or the prank.
// Every back end's main hands its arguments here; the texts live here only.
#pragma once

// The usage, ending with where the manual is: what the target's own
// download carries. Each back end's main hands its own in. ASCII, short:
// the DOS program has to stay within 4 KiB.
#define QUIBRAX_USAGE(manual)                                                  \
    "Usage: quibrax  (no arguments)\n"                                         \
    "An April Fool's prank: fakes compressing this directory for an hour,\n"   \
    "then leaves the note LIESMICH.QBX. Ctrl-C stops it.\n"                    \
    "Manual: " manual ".\n"
#define QUIBRAX_USAGE_POSIX QUIBRAX_USAGE("man 6 quibrax (from the tarball: man ./quibrax.6)")
#define QUIBRAX_USAGE_WINDOWS QUIBRAX_USAGE("README.txt, in the zip beside quibrax.exe")
#define QUIBRAX_USAGE_DOS QUIBRAX_USAGE("DOC\\QUIBRAX\\README.TXT, in the FreeDOS package")

// `word` is the command line's one argument, or "" when there are none or
// several. "--version" and "--help" (and "/?" where `slash_help` is set, as
// on DOS and Windows) print their text, the version or `usage`, and give 0,
// or 1 where it could not be written in full; anything else runs the prank
// and gives its exit status.
int quibrax_command(const char* word, bool slash_help, const char* usage);

// Whether quibrax_command runs the prank for `word` rather than answer, as
// it decides: a back end prepares the process for the run alone.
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
