// The note file by DOS handle. The attributes are read first: a read-only
// file, a directory or a volume label of the name is refused before
// anything is cut, whatever the DOS would allow; an existing file is cut by
// Create File with its own attributes, so hidden and system ones stay.
#include "platform/dos/dos_close.h"
#include "platform/dos/dos_create.h"
#include "platform/dos/dos_get_attributes.h"
#include "platform/dos/dos_move_back.h"
#include "platform/dos/dos_write.h"
#include "platform/note.h"

note_file note_make(const char* name) {
    uint16_t attributes = 0;
    uint16_t error = dos_get_attributes(name, &attributes);
    if (error == DOS_FILE_NOT_FOUND) attributes = 0;
    else if (error != 0 || (attributes & (DOS_READ_ONLY | DOS_VOLUME_LABEL | DOS_DIRECTORY))) return NOTE_NONE;
    uint16_t handle;
    if (dos_create(name, attributes, &handle)) return NOTE_NONE;
    return handle;
}

// A copy that does not fit (a full disk) is cut off again: DOS writes what
// fits and says nothing, so the pointer goes back by what was written and
// the file ends there. The note holds whole copies only, and the next copy
// tries anew.
void note_write(note_file file, const char* bytes, uint16_t count) {
    if (file == NOTE_NONE) return;
    uint16_t handle = static_cast<uint16_t>(file);
    uint16_t done = dos_write_some(handle, bytes, count);
    if (done != 0 && done != count && !dos_move_back(handle, done)) dos_cut(handle);
}

void note_close(note_file file) {
    if (file != NOTE_NONE) dos_close(static_cast<uint16_t>(file));
}
