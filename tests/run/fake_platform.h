// A small DOS-like machine for the run: a text screen that scrolls and
// places the cursor like the PC's, a directory with attributes, a clock
// that only records waits.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct fake_file {
    std::string name;
    uint64_t size = 0;
    std::string contents;
    bool hidden = false;
    bool system = false;
    bool read_only = false;
    bool directory = false;
};

struct fake_world {
    // Screen
    int columns = 80;
    int lines = 25;
    std::vector<std::string> screen;
    int cursor_column = 0;  // from 0
    int cursor_line = 0;    // from 0
    // Every byte printed, cursor moves as "<c,l>", and among them what else
    // the run did: note writes as "{text}", waits as "(ms)".
    std::string output;

    // Directory and listing
    std::vector<fake_file> directory;
    int passes = 0;
    std::vector<int> fail_after;                 // per pass: entries before a failure
    std::function<void(int pass)> before_pass;   // runs as a pass begins
    std::vector<std::string> patterns_seen;  // per pass
    std::vector<int> attributes_seen;        // per pass

    // Note file
    int note_makes = 0;
    bool note_open = false;
    size_t output_at_note_close = std::string::npos;

    std::vector<uint16_t> waits;

    // Console: whether its writes come short (a full disk, a closed output).
    bool output_fails = false;
};

extern fake_world world;

void reset_world(int lines = 25);
fake_file* find_file(const std::string& name);
// The screen with trailing blanks removed from each line.
std::vector<std::string> screen_text();
