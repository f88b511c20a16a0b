// What the command line asks for: the version, the usage, or the prank.
// Every back end's main hands its arguments here; the texts live here only.
#pragma once

// `word` is the command line's one argument, or "" when there are none or
// several. "--version" and "--help" (and "/?" where `slash_help` is set, as
// on DOS and Windows) print their text and give 0; anything else runs the
// prank and gives its exit status.
int quibrax_command(const char* word, bool slash_help);

// Whether quibrax_command runs the prank for these arguments, not one of
// the answers: a back end prepares the process for the run only.
bool quibrax_runs_prank(const char* word, bool slash_help);
