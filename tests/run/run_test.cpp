#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/listing.h"
#include "run/run.h"
#include "run/share.h"
#include "run/version.h"
#include "tests/run/fake_platform.h"

namespace {

// The texts as the run writes them, in code page 437 ("\x81" is the
// u-umlaut); the version is project()'s.
const std::string NOTE = "April, April!  ";
const std::string TITLE = "Quibrax " QUIBRAX_VERSION "  (C) Die Quibrax-Entwickler";
const std::string RULE = "--------------------------------------- Fraktalbasiertes Archivierungssystem";
const std::string BETA = "Dies ist eine BetaVersion und darf nur f\x81r Vorf\x81hrzwecke verwendet werden!";
const std::string ACTION = "Das Verzeichnis wird komprimiert.";
const std::string CLOSING_LINE = "FEHLER! Bitte lesen Sie f\x81r weitere Informationen die Datei LIESMICH.QBX";
const std::string BANNER = "\n\n\n" + TITLE + "\n" + RULE + "\n\n" + BETA + "\n\n" + ACTION + "\n";
const std::string CLOSING = "\n\n\n\n" + CLOSING_LINE + "\n\n";

// The screen a run that lists `names`, in order, leaves on a cleared screen
// of `lines` lines, trailing blanks cut (the model of tests/lib.sh).
std::vector<std::string> expected_screen(int lines, const std::vector<std::string>& names) {
    std::vector<std::string> rows(static_cast<size_t>(lines));
    auto put = [&rows](int row, const std::string& text) {
        if (row >= 0) rows[static_cast<size_t>(row)] = text;
    };
    const int k = static_cast<int>(names.size());
    // The counter at column 20, whatever the names' width.
    auto with_counter = [](std::string name) {
        name.resize(19, ' ');
        return name + "119 %";
    };
    if (lines > 25) {
        // The counter stays on line 25; each later name is written on the
        // line below it, over the one before.
        put(3, TITLE);
        put(4, RULE);
        put(6, BETA);
        put(8, ACTION);
        put(10, names[0]);
        put(24, "                   119 %");
        std::string over;
        for (int i = 1; i < k; ++i) {
            const std::string& name = names[static_cast<size_t>(i)];
            over = name + (over.size() > name.size() ? over.substr(name.size()) : "");
        }
        put(25, over);
        put(28, CLOSING_LINE);
    } else {
        // The counter stands on the bottom line; every later line break scrolls.
        const int bottom = lines - 1, scrolls = k - 1 + 6;
        put(3 - scrolls, TITLE);
        put(4 - scrolls, RULE);
        put(6 - scrolls, BETA);
        put(8 - scrolls, ACTION);
        put(10 - scrolls, names[0]);
        put(bottom - scrolls, "                   119 %");
        for (int i = 1; i < k; ++i) put(bottom - (k - 1 - i) - 6, with_counter(names[static_cast<size_t>(i)]));
        put(bottom - 2, CLOSING_LINE);
    }
    return rows;
}

fake_file file(const std::string& name, uint64_t size) {
    fake_file f;
    f.name = name;
    f.size = size;
    f.contents.assign(static_cast<size_t>(size < 64 ? size : 0), 'x');
    return f;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

std::vector<uint16_t> steps_of(std::vector<uint16_t> shares) {
    std::vector<uint16_t> waits;
    for (uint16_t share : shares) waits.insert(waits.end(), 120, share);
    return waits;
}

void three_files(int lines) {
    reset_world(lines);
    world.directory = {file("A.TXT", 100), file("B.TXT", 300), file("C.TXT", 0)};
}

TEST(Run, Screen25LinesScrollsEachFinishedFileUp) {
    three_files(25);
    EXPECT_EQ(quibrax_run(), 78);
    EXPECT_EQ(screen_text(), expected_screen(25, {"A.TXT", "B.TXT", "C.TXT", "LIESMICH.QBX"}));
}

TEST(Run, Screen50LinesWritesEachNameOverTheOneBefore) {
    three_files(50);
    // A long name first shows that later, shorter names leave its tail.
    world.directory[0].name = "LANGNAME.DAT";
    EXPECT_EQ(quibrax_run(), 78);
    EXPECT_EQ(screen_text(), expected_screen(50, {"LANGNAME.DAT", "B.TXT", "C.TXT", "LIESMICH.QBX"}));
}

TEST(Run, OutputNoteFileAndWaitsOfAFullRun) {
    three_files(25);
    ASSERT_EQ(quibrax_run(), 78);

    // Each file's turn: its name, then its note text, then its steps, each
    // a wait before the counter is placed and shown.
    auto turn = [](const std::string& name, int share) {
        std::string text = "\n" + name + "{" + NOTE + "}";
        for (int k = 0; k < 120; ++k)
            text += "(" + std::to_string(share) + ")<20,25>" + std::to_string(k) + " %   ";
        return text;
    };
    EXPECT_EQ(world.output, BANNER + turn("A.TXT", 7500) + turn("B.TXT", 22500) + turn("C.TXT", 0) +
                                turn("LIESMICH.QBX", 0) + CLOSING);
    // Both passes ask for every ordinary file.
    EXPECT_EQ(world.patterns_seen, std::vector<std::string>({"*.*", "*.*"}));
    EXPECT_EQ(world.attributes_seen, std::vector<int>({0, 0}));

    // The note file, made in the run, is listed too: four copies, no break.
    const fake_file* note = find_file("LIESMICH.QBX");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->contents, repeated(NOTE, 4));
    EXPECT_FALSE(world.note_open);
    EXPECT_EQ(world.output_at_note_close, world.output.size() - CLOSING.size());

    // 100 and 300 of 400 bytes; the note file, which grew to 45 bytes,
    // finds the budget spent.
    EXPECT_EQ(world.waits, steps_of({7500, 22500, 0, 0}));
}

// The widest name a listing may give keeps one blank column before the
// counter, which overwrites none of it.
TEST(Run, TheWidestNameLeavesOneBlankBeforeTheCounter) {
    reset_world(25);
    const std::string widest(LISTING_NAME_COLUMNS, 'W');
    world.directory = {file("A.TXT", 1), file(widest, 1)};
    ASSERT_EQ(quibrax_run(), 78);
    std::vector<std::string> screen = screen_text();
    EXPECT_EQ(screen[17], widest + " 119 %");
    EXPECT_NE(world.output.find("<20,25>"), std::string::npos);
}

// What a run leaves, for directories that differ from the plain case.
struct edge {
    const char* what;
    std::vector<fake_file> directory;
    std::function<void(int pass)> before_pass;
    std::vector<int> fail_after;
    int status;
    std::vector<uint16_t> shares;  // per listed file; each waited 120 times
    const char* note;              // contents afterwards, nullptr: no such file
};

// An entry with one attribute set (none for nullptr) and old contents.
fake_file with(fake_file f, bool fake_file::*flag, const std::string& contents = "") {
    if (flag) f.*flag = true;
    f.contents = contents;
    f.size = contents.size();
    return f;
}

void PrintTo(const edge& e, std::ostream* os) { *os << e.what; }

class Edge : public ::testing::TestWithParam<edge> {};

TEST_P(Edge, LeavesWhatItShould) {
    const edge& e = GetParam();
    reset_world();
    world.directory = e.directory;
    world.before_pass = e.before_pass;
    world.fail_after = e.fail_after;

    EXPECT_EQ(quibrax_run(), e.status);
    EXPECT_EQ(world.waits, steps_of(e.shares));
    const fake_file* note = find_file("LIESMICH.QBX");
    if (e.note == nullptr) {
        EXPECT_EQ(note, nullptr);
        EXPECT_EQ(world.note_makes, 0);
        EXPECT_EQ(world.output, BANNER);
    } else {
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->contents, e.note);
        EXPECT_EQ(world.output.substr(world.output.size() - CLOSING.size()), CLOSING);
    }
}

const fake_file NOTE_FILE = file("LIESMICH.QBX", 0);

INSTANTIATE_TEST_SUITE_P(
    Directories, Edge,
    ::testing::Values(
        edge{"empty", {}, nullptr, {}, 255, {}, nullptr},
        edge{"no ordinary file",
             {with(file("SUB", 0), &fake_file::directory), with(file("H.SYS", 0), &fake_file::hidden),
              with(file("S.SYS", 0), &fake_file::system)},
             nullptr, {}, 255, {}, nullptr},
        edge{"old note file is cut and listed again",
             {with(NOTE_FILE, nullptr, std::string(1000, 'o')), file("A.TXT", 1000)},
             nullptr, {}, 78, {0, 15000}, "April, April!  April, April!  "},
        edge{"hidden note file is cut, stays out of the listing",
             {with(NOTE_FILE, &fake_file::hidden, "old"), file("A.TXT", 10), file("B.TXT", 30)},
             nullptr, {}, 78, {7500, 22500}, "April, April!  April, April!  "},
        edge{"read-only note file keeps its contents",
             {file("A.TXT", 10), with(NOTE_FILE, &fake_file::read_only, "old contents")},
             nullptr, {}, 78, {13636, 16363}, "old contents"},
        edge{"directory of the note's name",
             {with(NOTE_FILE, &fake_file::directory), file("A.TXT", 5)},
             nullptr, {}, 78, {30000}, ""},
        edge{"only empty files: nothing waits",
             {file("A.TXT", 0), file("B.TXT", 0)}, nullptr, {}, 78, {0, 0, 0},
             "April, April!  April, April!  April, April!  "},
        edge{"listing fails midway in both passes",
             {file("A.TXT", 100), file("B.TXT", 100), file("C.TXT", 200)}, nullptr, {2, 1}, 78,
             {15000}, "April, April!  "},
        edge{"a file that grew between the passes is held to the hour",
             {file("A.TXT", 100), file("B.TXT", 100)},
             [](int pass) { if (pass == 1) world.directory[1].size = 1000000; }, {}, 78,
             {15000, 15000, 0}, "April, April!  April, April!  April, April!  "}),
    [](const ::testing::TestParamInfo<edge>& param) {
        std::string name;
        for (const char* c = param.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
        return name;
    });

}  // namespace
