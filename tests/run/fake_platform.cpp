#include "tests/run/fake_platform.h"

#include <cstring>

#include "platform/console.h"
#include "platform/listing.h"
#include "platform/note.h"
#include "platform/wait.h"

fake_world world;

void reset_world(int lines) {
    world = fake_world();
    world.lines = lines;
    world.screen.assign(static_cast<size_t>(lines), std::string(80, ' '));
}

// The pointer leads into world.directory, so adding an entry may invalidate it.
fake_file* find_file(const std::string& name) {
    for (auto& f : world.directory)
        if (f.name == name) return &f;
    return nullptr;
}

std::vector<std::string> screen_text() {
    std::vector<std::string> lines;
    for (auto line : world.screen) {
        // On a blank line the search gives npos, and npos + 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

namespace {

void line_feed() {
    if (++world.cursor_line == world.lines) {
        world.screen.erase(world.screen.begin());
        world.screen.push_back(std::string(static_cast<size_t>(world.columns), ' '));
        world.cursor_line = world.lines - 1;
    }
}

void put(const char* text) {
    for (; *text; ++text) {
        world.output += *text;
        if (*text == '\n') {
            world.cursor_column = 0;
            line_feed();
            continue;
        }
        world.screen[static_cast<size_t>(world.cursor_line)][static_cast<size_t>(world.cursor_column)] = *text;
        // The wrap comes as soon as the last column is filled: 80 characters and then a line break
        // move the cursor down two lines.
        if (++world.cursor_column == world.columns) {
            world.cursor_column = 0;
            line_feed();
        }
    }
}

bool ordinary(const fake_file& f) {
    return !f.hidden && !f.system && !f.directory;
}

// The listing's position, kept between calls; list_first resets both, so only one listing can be
// under way.
size_t next_index;
int delivered;

}  // namespace

void console_print(const char* text) { put(text); }
void console_print_name(const char* name) { put(name); }

bool console_flush() { return !world.output_fails; }

void console_place_cursor(uint8_t column, uint8_t line) {
    world.output += "<" + std::to_string(column) + "," + std::to_string(line) + ">";
    // Positions count from 1. One off the screen is still recorded above but leaves the cursor
    // where it was.
    if (column < 1 || column > world.columns || line < 1 || line > world.lines) return;
    world.cursor_column = column - 1;
    world.cursor_line = line - 1;
}

void wait_ms(uint16_t ms) {
    world.waits.push_back(ms);
    world.output += "(" + std::to_string(ms) + ")";
}

int list_first(const char* pattern, uint8_t attributes, listing_entry* entry) {
    world.patterns_seen.push_back(pattern);
    world.attributes_seen.push_back(attributes);
    // The hook gets the pass number from 0 and runs before any entry is read, so its changes to
    // the directory show in this pass.
    if (world.before_pass) world.before_pass(world.passes);
    ++world.passes;
    next_index = 0;
    delivered = 0;
    return list_next(entry);
}

int list_next(listing_entry* entry) {
    size_t pass = static_cast<size_t>(world.passes - 1);
    // A failure returns the same 1 as the end of the list. With fail_after {2, 1}, the first pass
    // gives two entries and the second gives one.
    if (pass < world.fail_after.size() && delivered == world.fail_after[pass]) return 1;
    // The size is read afresh on each call, so a note file appended during a pass is still
    // reached.
    while (next_index < world.directory.size()) {
        const fake_file& f = world.directory[next_index++];
        if (!ordinary(f)) continue;
        std::strncpy(entry->name, f.name.c_str(), sizeof entry->name - 1);
        entry->name[sizeof entry->name - 1] = '\0';
        entry->size = f.size;
        ++delivered;
        return 0;
    }
    return 1;
}

note_file note_make(const char* name) {
    ++world.note_makes;
    fake_file* f = find_file(name);
    // The attempt has already been counted, and the old contents stay.
    if (f && (f->read_only || f->directory)) return NOTE_NONE;
    if (!f) {
        world.directory.push_back(fake_file());
        f = &world.directory.back();
        f->name = name;
    }
    f->contents.clear();
    f->size = 0;
    world.note_open = true;
    return 7;
}

void note_write(note_file file, const char* bytes, uint16_t count) {
    // Recorded even without an open note file, so the output shows the attempt.
    world.output += "{" + std::string(bytes, count) + "}";
    if (file == NOTE_NONE) return;
    fake_file* f = find_file("LIESMICH.QBX");
    f->contents.append(bytes, count);
    f->size = f->contents.size();
}

void note_close(note_file file) {
    if (file == NOTE_NONE) return;
    world.note_open = false;
    world.output_at_note_close = world.output.size();
}
