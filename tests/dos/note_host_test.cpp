// The DOS note (platform/dos/note.cpp) on the host, over a DOS of the
// test's own whose disk fills: DOS writes what fits and reports no error,
// which an emulator's disk does not always show. INT 21h itself is
// replaced (tests/dos/host); the service headers are the program's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_call.h"
#include "platform/note.h"

namespace {

const uint16_t HANDLE = 5;
const char NAME[] = "LIESMICH.QBX";

// The disk: the one file, and how long it can grow before the disk is full.
std::vector<const void*> pointers;
bool exists, open;
std::string content;
uint32_t position;
uint32_t room;
bool refuse_write;  // the next write fails (a write-protected disk)

const char* at(uint16_t offset) { return static_cast<const char*>(pointers.at(offset)); }

}  // namespace

uint16_t offset_of(const void* p) {
    pointers.push_back(p);
    return static_cast<uint16_t>(pointers.size() - 1);
}

bool dos_call(dos_registers* r) {
    switch (r->ax >> 8) {
    case 0x43:
        EXPECT_STREQ(at(r->dx), NAME);
        if (!exists) return r->ax = 2, true;
        r->cx = 0;
        return false;
    case 0x3C:
        EXPECT_STREQ(at(r->dx), NAME);
        exists = open = true;
        content.clear();
        position = 0;
        r->ax = HANDLE;
        return false;
    case 0x40: {
        EXPECT_TRUE(open && r->bx == HANDLE);
        if (refuse_write) return refuse_write = false, r->ax = 5, true;
        if (r->cx == 0) {  // cuts the file at the pointer
            content.resize(position);
            r->ax = 0;
            return false;
        }
        uint16_t fits = static_cast<uint16_t>(position >= room ? 0 : std::min<uint32_t>(r->cx, room - position));
        content.replace(position, fits, at(r->dx), fits);
        position += fits;
        r->ax = fits;
        return false;
    }
    case 0x42: {
        EXPECT_TRUE(open && r->bx == HANDLE);
        EXPECT_EQ(r->ax & 0xFF, 1) << "moved from where the pointer is";
        int64_t moved = position + static_cast<int64_t>(static_cast<int32_t>(uint32_t{r->cx} << 16 | r->dx));
        if (moved < 0) return r->ax = 0x19, true;
        position = static_cast<uint32_t>(moved);
        r->ax = static_cast<uint16_t>(position);
        r->dx = static_cast<uint16_t>(position >> 16);
        return false;
    }
    case 0x3E:
        EXPECT_TRUE(open && r->bx == HANDLE);
        open = false;
        return false;
    default:
        ADD_FAILURE() << "INT 21h function " << (r->ax >> 8);
        return r->ax = 1, true;
    }
}

namespace {

const std::string COPY = "Dies ist ein Aprilscherz.\r\n";  // 27 bytes

struct note_case {
    const char* name;
    uint32_t room;
    int copies;             // written, one after another
    int whole;              // that the note holds at the end
    int more_room_after;    // copies, after which the disk has room again (0: never)
    int refused = 0;        // the copy whose write DOS refuses (0: none)
};

const note_case CASES[] = {
    {"room for every copy", 1000, 5, 5, 0},
    {"the disk full mid-copy: the part is cut off, and each later part", 3 * 27 + 10, 6, 3, 0},
    {"the disk full just after a copy: nothing to cut", 3 * 27, 5, 3, 0},
    {"a part cut off, then room again: later copies follow on whole", 2 * 27 + 1, 6, 5, 3},
    {"the first copy does not fit", 20, 3, 0, 0},
    {"a write that DOS refuses leaves the note as it was", 1000, 4, 3, 0, 2},
};

TEST(DosNote, HoldsWholeCopiesOnlyOnAFullDisk) {
    for (const note_case& c : CASES) {
        SCOPED_TRACE(c.name);
        exists = open = false;
        room = c.room;
        note_file note = note_make(NAME);
        ASSERT_NE(note, NOTE_NONE);
        for (int i = 1; i <= c.copies; ++i) {
            SCOPED_TRACE("copy " + std::to_string(i));
            pointers.clear();
            refuse_write = i == c.refused;
            note_write(note, COPY.data(), static_cast<uint16_t>(COPY.size()));
            EXPECT_EQ(content.size() % COPY.size(), 0u) << "a part of a copy is left: " << content.size();
            EXPECT_EQ(position, content.size()) << "the pointer is not at the end";
            if (i == c.more_room_after) room = 100000;
        }
        note_close(note);
        EXPECT_FALSE(open);
        std::string expected;
        for (int i = 0; i < c.whole; ++i) expected += COPY;
        EXPECT_EQ(content, expected);
    }
}

}  // namespace
