// What the prank run asks of the process around it: typed keys kept off
// the screen and dropped at the end, the terminal's settings put back
// however the run ends, the end a signal brings kept even as a container's
// first process, and no core file in the victim's directory.
#pragma once

// Before the run. Standard input that is not a terminal is left alone.
void prank_begin();

// After the run and its last output: the terminal as the run found it,
// with what was typed meanwhile dropped.
void prank_end();
