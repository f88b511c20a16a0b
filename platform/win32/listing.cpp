// FindFirstFileW / FindNextFileW over the current directory, in its own
// order. Ordinary files have none of the directory, hidden and system
// attributes and are no reparse point (a link of any kind).
#include <windows.h>

#include "platform/common/display_name.h"
#include "platform/common/utf8.h"
#include "platform/listing.h"

namespace {

HANDLE search = INVALID_HANDLE_VALUE;
WIN32_FIND_DATAW found;

const DWORD NOT_ORDINARY = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

// UTF-16 to UTF-8; a lone surrogate becomes a byte that is never valid
// UTF-8, which the display shows as "?".
void to_utf8(const wchar_t* name, char* out, unsigned out_size) {
    unsigned at = 0;
    for (; *name != 0 && at + 5 < out_size; ++name) {
        uint32_t c = static_cast<uint16_t>(*name);
        if (c >= 0xD800 && c <= 0xDBFF && name[1] >= 0xDC00 && name[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(name[1]) - 0xDC00);
            ++name;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out[at++] = static_cast<char>(0xFF);
            continue;
        }
        at += static_cast<unsigned>(common_encode_utf8(c, out + at));
    }
    out[at] = '\0';
}

void stop() {
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    search = INVALID_HANDLE_VALUE;
}

// The entry in `found` if it is ordinary; otherwise the next one that is.
int deliver(bool have, listing_entry* entry) {
    while (have) {
        if ((found.dwFileAttributes & NOT_ORDINARY) == 0) {
            char utf8[MAX_PATH * 3 + 1];
            to_utf8(found.cFileName, utf8, sizeof utf8);
            common_display_name(utf8, entry->name, sizeof entry->name, LISTING_NAME_COLUMNS);
            entry->size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            return 0;
        }
        have = FindNextFileW(search, &found) != 0;
    }
    stop();
    return 1;
}

}  // namespace

int list_first(const char* pattern, uint8_t, listing_entry* entry) {
    stop();
    wchar_t wide[16];
    MultiByteToWideChar(CP_ACP, 0, pattern, -1, wide, 16);
    search = FindFirstFileExW(wide, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
    return deliver(search != INVALID_HANDLE_VALUE, entry);
}

int list_next(listing_entry* entry) {
    if (search == INVALID_HANDLE_VALUE) return 1;
    return deliver(FindNextFileW(search, &found) != 0, entry);
}
