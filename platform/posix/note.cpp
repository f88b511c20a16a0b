// The note file, made without following links, without opening devices
// or FIFOs, and without cutting anything but a writable regular file that
// lives under this name only: a file with more links, or one mounted over
// the name, holds data that is someone else's under another name.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdint.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/note.h"

namespace {

// Appending: the bytes go to the file's current end, even when someone
// cuts the file while the run goes on.
const int OPEN_FLAGS = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// A read-only file is one whose permission bits allow no write, whoever
// the process is (root could write it anyway).
bool usable(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           st.st_nlink == 1;
}

// The start of the kernel's struct statx, which is the same everywhere;
// asked by system call, as not every C library has a statx of its own.
struct statx_head {
    uint32_t mask;
    uint32_t blksize;
    uint64_t attributes;
    uint64_t rest[30];  // 256 bytes in all
};
const uint64_t ATTR_MOUNT_ROOT = 0x2000;

// Whether the open file is the root of a mount (a file bind-mounted over
// the name). Where the kernel cannot tell, a file on another device than
// the directory is one.
bool mounted_over(int fd, const struct stat& file) {
#ifdef SYS_statx
    statx_head sx = {};
    if (syscall(SYS_statx, fd, "", AT_EMPTY_PATH, 0, &sx) == 0 && (sx.attributes & ATTR_MOUNT_ROOT))
        return true;
#endif
    struct stat directory;
    return stat(".", &directory) != 0 || directory.st_dev != file.st_dev;
}

}  // namespace

note_file note_make(const char* name) {
    struct stat before;
    if (lstat(name, &before) != 0) {
        if (errno != ENOENT) return NOTE_NONE;
        // O_EXCL: whatever appeared at the name since is not ours to touch.
        int fd = open(name, OPEN_FLAGS | O_CREAT | O_EXCL, 0666);
        return fd < 0 ? NOTE_NONE : fd;
    }
    if (!usable(before)) return NOTE_NONE;
    int fd = open(name, OPEN_FLAGS);
    if (fd < 0) return NOTE_NONE;
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !usable(opened) || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino || mounted_over(fd, opened) || ftruncate(fd, 0) != 0) {
        close(fd);
        return NOTE_NONE;
    }
    return fd;
}

// A copy that does not fit (a full disk) is cut off again: the note holds
// whole copies only, and the next copy tries anew.
void note_write(note_file file, const char* bytes, uint16_t count) {
    if (file == NOTE_NONE) return;
    int fd = static_cast<int>(file);
    uint16_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    struct stat st;
    if (done == 0 || done == count || fstat(fd, &st) != 0 || st.st_size < done) return;
    if (ftruncate(fd, st.st_size - done) != 0) return;  // nothing more to try
}

void note_close(note_file file) {
    if (file != NOTE_NONE) close(static_cast<int>(file));
}
