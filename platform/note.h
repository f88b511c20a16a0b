// The note file: made empty, written, closed. Failures are not reported;
// the calls on NOTE_NONE do nothing.
#pragma once
#include <stdint.h>

typedef intptr_t note_file;
const note_file NOTE_NONE = -1;

// Leaves an empty file of the name open for writing, or gives NOTE_NONE.
// An existing file keeps its attributes; a read-only file or anything that
// is not a plain file is left as it was.
note_file note_make(const char* name);
void note_write(note_file file, const char* bytes, uint16_t count);
void note_close(note_file file);
