// The ordinary files of the current directory, in the directory's order:
// regular files (not links to them) whose names do not start with ".".
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/common/display_name.h"
#include "platform/common/utf8.h"
#include "platform/listing.h"
#include "platform/posix/charset.h"

namespace {

DIR* directory;

// Host bytes to UTF-8: Latin bytes map to their code points; in any other
// one-byte set a byte above ASCII becomes an invalid byte, shown as "?".
void to_utf8(const char* name, charset set, char* out, size_t out_size) {
    size_t at = 0;
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
         *s != '\0' && at + 3 < out_size; ++s) {
        if (*s < 0x80 || set == CHARSET_UTF8) {
            out[at++] = static_cast<char>(*s);
        } else if (set == CHARSET_LATIN) {
            at += static_cast<size_t>(common_encode_utf8(*s, out + at));
        } else {
            out[at++] = static_cast<char>(0xFF);
        }
    }
    out[at] = '\0';
}

// Back from UTF-8 to the host set; a safe name holds only characters the
// set has (two-byte forms in the Latin case).
void from_utf8(char* name, charset set) {
    if (set != CHARSET_LATIN) return;
    unsigned char* in = reinterpret_cast<unsigned char*>(name);
    unsigned char* out = in;
    while (*in != '\0') {
        if (*in >= 0xC0) {
            *out++ = static_cast<unsigned char>((in[0] << 6) | (in[1] & 0x3F));
            in += 2;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}

void show(const char* name, listing_entry* entry) {
    charset set = terminal_charset();
    char utf8[3 * 256 + 1];
    to_utf8(name, set, utf8, sizeof utf8);
    common_display_name(utf8, entry->name, sizeof entry->name, LISTING_NAME_COLUMNS);
    from_utf8(entry->name, set);
}

void stop() {
    if (directory) closedir(directory);
    directory = nullptr;
}

}  // namespace

int list_first(const char*, uint8_t, listing_entry* entry) {
    stop();
    directory = opendir(".");
    return list_next(entry);
}

int list_next(listing_entry* entry) {
    if (!directory) return 1;
    while (dirent* d = readdir(directory)) {
        if (d->d_name[0] == '.') continue;
#ifdef DT_REG
        if (d->d_type != DT_REG && d->d_type != DT_UNKNOWN) continue;
#endif
        struct stat st;
        // An entry that vanished since readdir is simply not there.
        if (fstatat(dirfd(directory), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode)) continue;
        show(d->d_name, entry);
        entry->size = static_cast<uint64_t>(st.st_size);
        return 0;
    }
    stop();
    return 1;
}
