// The note file, through the page: in the folder itself where the browser
// may write there, else held by the page and offered as a download.
#include "platform/note.h"
#include "platform/web/imports.h"

note_file note_make(const char* name) {
    uint32_t length = 0;
    while (name[length] != '\0') ++length;
    int32_t note = web_note_make(name, length);
    return note < 0 ? NOTE_NONE : note;
}

void note_write(note_file file, const char* bytes, uint16_t count) {
    if (file != NOTE_NONE) web_note_write(static_cast<int32_t>(file), bytes, count);
}

void note_close(note_file file) {
    if (file != NOTE_NONE) web_note_close(static_cast<int32_t>(file));
}
