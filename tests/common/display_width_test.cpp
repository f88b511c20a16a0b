// The generated width table against glibc's wcwidth in C.UTF-8, for every
// code point. Where they differ, the difference is one of ours, listed here.
#include <gtest/gtest.h>

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/display_name.h"
#include "platform/common/utf8.h"

namespace {

struct difference {
    int glibc;
    int ours;
    uint32_t first, last;  // where it is allowed
    const char* why;
};

// A control character (glibc's iswcntrl) is never among them: glibc gives it
// -1, and so must we, so that it shows as "?".
const difference DELIBERATE[] = {
    {-1, 0, 0, 0x10FFFF, "unknown to glibc's older Unicode tables: shown"},
    {-1, 1, 0, 0x10FFFF, "unknown to glibc's older Unicode tables: shown"},
    {-1, 2, 0, 0x10FFFF, "unknown to glibc's older Unicode tables: shown"},
    {0, -1, 0x0000, 0x0000, "the terminating zero byte is never shown"},
    {0, -1, 0x061C, 0x061C, "bidirectional control: never sent to a terminal"},
    {0, -1, 0x200E, 0x200F, "bidirectional control: never sent to a terminal"},
    {0, -1, 0x202A, 0x202E, "bidirectional control: never sent to a terminal"},
    {0, -1, 0x2066, 0x2069, "bidirectional control: never sent to a terminal"},
    {0, -1, 0xFFF9, 0xFFFB, "interlinear annotation: never sent to a terminal"},
    {1, 2, 0x1F1E6, 0x1F1FF, "regional indicator: Emoji_Presentation, two of them make a wide flag"},
};

bool deliberate(uint32_t c, int glibc, int ours) {
    if (glibc == -1 && iswcntrl(static_cast<wint_t>(c))) return false;
    for (const difference& d : DELIBERATE)
        if (d.glibc == glibc && d.ours == ours && c >= d.first && c <= d.last) return true;
    return false;
}

TEST(DisplayWidth, AgreesWithGlibcButWhereListed) {
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    int unlisted = 0;
    for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // no character: the decoder refuses them
        int glibc = wcwidth(static_cast<wchar_t>(c));
        int ours = common_display_width(c);
        if (glibc == ours || deliberate(c, glibc, ours)) continue;
        if (++unlisted <= 20) {
            char at[16];
            std::snprintf(at, sizeof at, "U+%04X", static_cast<unsigned>(c));
            ADD_FAILURE() << at << ": glibc " << glibc << ", ours " << ours;
        }
    }
    EXPECT_EQ(unlisted, 0);
    setlocale(LC_CTYPE, "C");
}

// Control characters, C0, DEL, C1 and the line and paragraph separators,
// each show as "?" between the letters around them.
TEST(DisplayWidth, ControlCharactersShowAsAQuestionMark) {
    std::vector<uint32_t> controls = {0x2028, 0x2029};
    for (uint32_t c = 0x01; c < 0x20; ++c) controls.push_back(c);
    for (uint32_t c = 0x7F; c < 0xA0; ++c) controls.push_back(c);
    for (uint32_t c : controls) {
        char encoded[4];
        std::string name = "a" + std::string(encoded, static_cast<size_t>(common_encode_utf8(c, encoded))) + "b";
        char shown[16];
        common_display_name(name.c_str(), shown, sizeof shown, 19);
        EXPECT_STREQ(shown, "a?b") << std::hex << c;
        EXPECT_EQ(common_display_width(c), -1) << std::hex << c;
    }
}

// What the terminal showed too narrow before the table came from the data.
TEST(DisplayWidth, EmojiOfEveryBlockAreWide) {
    for (uint32_t c : {0x231Au, 0x2615u, 0x1F680u, 0x1F6F8u, 0x1FA70u, 0x1FAF8u})
        EXPECT_EQ(common_display_width(c), 2) << std::hex << c;
}

}  // namespace
