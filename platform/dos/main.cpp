#include "run/run.h"

// Called by the start-up; the result becomes the exit status.
extern "C" int dos_main() { return quibrax_run(); }
