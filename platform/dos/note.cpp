// The note file by DOS handle. The attributes are read first: a read-only
// file, a directory or a volume label of the name is refused before
// anything is cut, whatever the DOS would allow; an existing file is cut by
// Create File with its own attributes, so hidden and system ones stay.
#include "platform/dos/int21.h"
#include "platform/note.h"

namespace {

const uint16_t READ_ONLY = 0x01, VOLUME_LABEL = 0x08, DIRECTORY = 0x10;
const uint16_t FILE_NOT_FOUND = 2;

}  // namespace

note_file note_make(const char* name) {
    dos_registers get = {0x4300, 0, 0, offset_of(name)};
    uint16_t attributes = 0;
    if (int21(&get)) {
        if (get.ax != FILE_NOT_FOUND) return NOTE_NONE;
    } else {
        if (get.cx & (READ_ONLY | VOLUME_LABEL | DIRECTORY)) return NOTE_NONE;
        attributes = get.cx;
    }
    dos_registers create = {0x3C00, 0, attributes, offset_of(name)};
    if (int21(&create)) return NOTE_NONE;
    return create.ax;
}

void note_write(note_file file, const char* bytes, uint16_t count) {
    if (file == NOTE_NONE) return;
    dos_registers r = {0x4000, static_cast<uint16_t>(file), count, offset_of(bytes)};
    int21(&r);
}

void note_close(note_file file) {
    if (file == NOTE_NONE) return;
    dos_registers r = {0x3E00, static_cast<uint16_t>(file), 0, 0};
    int21(&r);
}
