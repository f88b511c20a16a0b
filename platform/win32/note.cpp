// The note file. Attributes decide, not the process's rights: a read-only
// file, a directory, a device or a reparse point of the name is refused
// before anything is cut. So is a file with more than one link, whose data
// is someone else's under another name, and one whose handle leads
// elsewhere than the directory's entry (under Wine a Unix symbolic link
// shows as a plain file). An existing file is opened as it is and cut, so
// its hidden and system attributes stay.
#include <windows.h>

#include "platform/note.h"

namespace {

const DWORD REFUSED = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                      FILE_ATTRIBUTE_REPARSE_POINT;

const DWORD PATH_ROOM = 1024;

bool same_path(const wchar_t* a, const wchar_t* b) {
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// Whether the open file is the directory's own entry of that name, by the
// final paths of both handles.
bool at_its_own_name(HANDLE file, const wchar_t* name) {
    HANDLE directory = CreateFileW(L".", FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) return false;
    static wchar_t expected[PATH_ROOM + MAX_PATH], seen[PATH_ROOM];
    DWORD length = GetFinalPathNameByHandleW(directory, expected, PATH_ROOM, FILE_NAME_NORMALIZED);
    CloseHandle(directory);
    if (length == 0 || length >= PATH_ROOM) return false;
    if (expected[length - 1] != L'\\') expected[length++] = L'\\';
    lstrcpynW(expected + length, name, MAX_PATH);
    length = GetFinalPathNameByHandleW(file, seen, PATH_ROOM, FILE_NAME_NORMALIZED);
    return length != 0 && length < PATH_ROOM && same_path(expected, seen);
}

}  // namespace

note_file note_make(const char* name) {
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide, MAX_PATH) == 0) return NOTE_NONE;
    DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return NOTE_NONE;
        HANDLE made = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        return made == INVALID_HANDLE_VALUE ? NOTE_NONE : reinterpret_cast<note_file>(made);
    }
    if (attributes & REFUSED) return NOTE_NONE;
    HANDLE file = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return NOTE_NONE;
    // What was opened is looked at again: the name may have changed hands.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & REFUSED) || info.nNumberOfLinks > 1 || !at_its_own_name(file, wide) ||
        !SetEndOfFile(file)) {
        CloseHandle(file);
        return NOTE_NONE;
    }
    return reinterpret_cast<note_file>(file);
}

// A copy that does not fit (a full disk) is cut off again: the note holds
// whole copies only, and the next copy tries anew.
void note_write(note_file file, const char* bytes, uint16_t count) {
    if (file == NOTE_NONE) return;
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    DWORD done = 0;
    if (WriteFile(handle, bytes, count, &done, nullptr) && done == count) return;
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(done);
    if (done != 0 && SetFilePointerEx(handle, back, nullptr, FILE_CURRENT)) SetEndOfFile(handle);
}

void note_close(note_file file) {
    if (file != NOTE_NONE) CloseHandle(reinterpret_cast<HANDLE>(file));
}
