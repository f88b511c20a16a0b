/*
 * Checks how a file name is made displayable and how characters are measured and encoded on the
 * way. A table of names and limits feeds one parameterized test, and further tests cover limits in
 * bytes, single widths and the UTF-8 encoder. Names pass through a helper that surrounds the call
 * with checks for overruns and a missing terminator. The encoder test guards its own small buffer
 * in the same way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/common/display_name.h"
#include "platform/common/utf8.h"
#include "platform/listing.h"

namespace {

// One table row; the two defaults let most rows give just three strings. `what` becomes part of
// the test's name, so it must be unique and hold only ASCII letters, digits and underscores.
struct name_case {
    const char* what;
    const char* name;
    const char* shown;
    uint16_t out_size = 80;
    uint8_t columns = LISTING_NAME_COLUMNS;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// name_case. Without it a failure would dump the struct's raw bytes.
void PrintTo(const name_case& c, std::ostream* os) { *os << c.what; }

// The instantiated suite is called Names/DisplayName, which keeps it apart from the plain TEST
// cases of DisplayName below.
class DisplayName : public ::testing::TestWithParam<name_case> {};

// The name as shown in an output of `room` bytes; what lies past them must
// stay untouched.
std::string shown(const char* name, uint16_t room = 80, uint8_t columns = LISTING_NAME_COLUMNS) {
    const size_t guard = 64;
    // An overrun of up to 64 bytes lands in the '#' filling, where it is reported instead of
    // damaging the heap.
    std::vector<char> out(room + guard, '#');
    common_display_name(name, out.data(), room, columns);
    EXPECT_EQ(std::string(out.data() + room, guard), std::string(guard, '#')) << "written past its room";
    EXPECT_NE(std::memchr(out.data(), '\0', room), nullptr) << "not terminated inside its room";
    // The checks above do not end the test, so strnlen keeps the read inside the room even when
    // the terminator is missing.
    return std::string(out.data(), strnlen(out.data(), room));
}

TEST_P(DisplayName, IsSafeAndFitsBeforeTheCounter) {
    EXPECT_EQ(shown(GetParam().name, GetParam().out_size, GetParam().columns), GetParam().shown);
}

// Shortened results count the "~" as a column: "a_very_long_~.jpeg" is 12 + 1 + 5 = 18. Eight wide
// characters and ".txt" need 20; six give 12 + 1 + 4 = 17, and a seventh would make 19. Literals
// are split after some hex escapes because the escape would otherwise swallow a following hex
// digit, as in "\x9b" "31m".
INSTANTIATE_TEST_SUITE_P(
    Names, DisplayName,
    ::testing::Values(
        name_case{"plain_8_3", "README.TXT", "README.TXT"},
        name_case{"exactly_18_columns", "exactly_18_columns", "exactly_18_columns"},
        name_case{"19_columns_lose_the_last", "exactly_19_columns_", "exactly_19_column~"},
        name_case{"long_name_keeps_its_extension", "a_very_long_name.jpeg", "a_very_long_~.jpeg"},
        name_case{"points_inside_a_name_that_fits", "backup.2024.tar.gz", "backup.2024.tar.gz"},
        name_case{"the_last_point_starts_the_extension", "another_archive.tar.gz", "another_archiv~.gz"},
        name_case{"extension_too_long_to_keep", "long_extension.markdown", "long_extension.ma~"},
        name_case{"leading_point_is_no_extension", ".profile_of_a_long_name", ".profile_of_a_lon~"},
        name_case{"tab", "tab\there", "tab?here"},
        name_case{"line_break_and_return", "line\nbreak\r", "line?break?"},
        name_case{"escape_sequence", "esc\x1b[2Jape", "esc?[2Jape"},
        name_case{"c1_control", "c1\xc2\x9b" "31m", "c1?31m"},
        name_case{"bidi_override", "bidi\xe2\x80\xaesi.exe", "bidi?si.exe"},
        name_case{"invalid_bytes", "stray\xff\xfe bytes", "stray?? bytes"},
        name_case{"cut_sequence", "cut\xc3", "cut?"},
        name_case{"overlong_form", "overlong\xc0\xaf", "overlong??"},
        name_case{"encoded_surrogate", "surrogate\xed\xa0\x80", "surrogate???"},
        name_case{"latin_letters", "Gr\xc3\xbc\xc3\x9f" "e.txt", "Gr\xc3\xbc\xc3\x9f" "e.txt"},
        // Wide characters take two columns; one that would pass 18 stays out.
        name_case{"wide_characters_that_fit", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt"},
        name_case{"wide_characters_shortened", "\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87"
                  "\xe6\x96\x87.txt",
                  "\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87~.txt"},
        // A combining mark adds no column.
        name_case{"combining_mark_adds_no_column", "cafe\xcc\x81_and_a_long_tail", "cafe\xcc\x81_and_a_long_t~"},
        // Emoji that a hand-kept table once counted as one column each.
        name_case{"ten_rockets", "\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80"
                  "\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80",
                  "\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80"
                  "\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80\xf0\x9f\x9a\x80~"},
        // No caller asks for less, but the result fits whatever is asked.
        name_case{"one_byte_holds_only_the_terminator", "LONGNAME.TXT", "", 1},
        name_case{"two_bytes_hold_the_mark", "LONGNAME.TXT", "~", 2},
        name_case{"no_columns", "x.txt", "", 80, 0},
        name_case{"no_columns_for_an_empty_name", "", "", 80, 0},
        name_case{"one_column_holds_the_mark", "LONGNAME.TXT", "~", 80, 1},
        name_case{"eight_columns_keep_a_short_extension", "LONGNAME.TXT", "LON~.TXT", 80, 8},
        name_case{"narrow_keeps_an_extension_of_half", "longname.c", "lo~.c", 80, 5},
        name_case{"narrow_drops_a_wider_extension", "a_very_long_name.jpeg", "a_ve~", 80, 5},
        name_case{"wide_character_wider_than_what_is_left",
                  "\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87", "~", 80, 2}),
    [](const ::testing::TestParamInfo<name_case>& param) { return std::string(param.param.what); });

// Marks add no width, so the column limit never applies here and only the 80 bytes force a cut.
TEST(DisplayName, AnOverlongStringOfMarksIsCutToTheRoom) {
    std::string name = "a";
    for (int i = 0; i < 100; ++i) name += "\xcc\x81";  // width 1, 201 bytes
    std::string out = shown(name.c_str());
    EXPECT_LT(out.size(), 80u);
    EXPECT_EQ(out.back(), '~');
    // "a" and "~" are one byte each and a mark is two, so whole marks give an even length, at most
    // 78 here.
    EXPECT_EQ(out.size() % 2, 0u);  // never half a mark
}

// The room includes the terminator: 8 bytes hold 7 of text, so "A.TXT" with its 5 passes
// unchanged.
TEST(DisplayName, ShowsOnlyWhatTheRoomHolds) {
    EXPECT_EQ(shown("LONGNAME.TXT", 8), "LONGNA~");  // 7 bytes: no room for the extension
    EXPECT_EQ(shown("A.TXT", 8), "A.TXT");
}

// The argument is a code point, not a UTF-8 byte: 0xFC is one letter of width 1. -1 marks what may
// not be shown, 0 a combining mark, 2 a wide character.
TEST(DisplayWidth, ClassesCharacters) {
    EXPECT_EQ(common_display_width('A'), 1);
    EXPECT_EQ(common_display_width(0x7F), -1);
    EXPECT_EQ(common_display_width(0x2029), -1);
    EXPECT_EQ(common_display_width(0x0301), 0);
    EXPECT_EQ(common_display_width(0x4E2D), 2);
    EXPECT_EQ(common_display_width(0x1F600), 2);
    EXPECT_EQ(common_display_width(0xFC), 1);
}

}  // namespace

namespace {

// Each length and both sides of every boundary between two lengths.
TEST(EncodeUtf8, WritesEachLength) {
    // For example, 0xFC splits into the bits 00011 and 111100, which become C3 and BC.
    const struct {
        uint32_t character;
        const char* bytes;
    } cases[] = {{'A', "A"}, {0x7F, "\x7f"}, {0x80, "\xc2\x80"}, {0xFC, "\xc3\xbc"},
                 {0x7FF, "\xdf\xbf"}, {0x800, "\xe0\xa0\x80"}, {0x4E2D, "\xe4\xb8\xad"},
                 {0xFFFD, "\xef\xbf\xbd"}, {0xFFFF, "\xef\xbf\xbf"}, {0x10000, "\xf0\x90\x80\x80"},
                 {0x1F600, "\xf0\x9f\x98\x80"}, {0x10FFFF, "\xf4\x8f\xbf\xbf"}};
    for (const auto& c : cases) {
        // One byte more than the longest encoding, so at least one '#' is left to check after four
        // bytes. The encoder is expected to add no terminator.
        char out[5] = {'#', '#', '#', '#', '#'};
        int length = common_encode_utf8(c.character, out);
        // An assertion that ends the test, because a length outside 1 to 4 would make the reads
        // below leave the array.
        ASSERT_TRUE(length >= 1 && length <= 4) << std::hex << c.character;
        EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.bytes) << std::hex << c.character;
        size_t after = static_cast<size_t>(5 - length);
        EXPECT_EQ(std::string(out + length, after), std::string(after, '#'))
            << "written past its length: " << std::hex << c.character;
    }
}

}  // namespace
