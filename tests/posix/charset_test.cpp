// The terminal's character set as the locale names it.
#include <gtest/gtest.h>

#include <locale.h>

#include <string>

#include "platform/posix/charset.h"

namespace {

struct charset_case {
    const char* what;
    const char* codeset;  // as nl_langinfo gives it
    const char* locale;   // as setlocale gives it
    charset set;
};

void PrintTo(const charset_case& c, std::ostream* os) { *os << c.what; }

class Charset : public ::testing::TestWithParam<charset_case> {};

TEST_P(Charset, IsChosenFromTheLocalesName) {
    EXPECT_EQ(charset_of_locale(GetParam().codeset, GetParam().locale), GetParam().set);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, Charset,
    ::testing::Values(
        // glibc: the codeset says it.
        charset_case{"utf_8", "UTF-8", "de_DE.UTF-8", CHARSET_UTF8},
        charset_case{"iso_8859_1", "ISO-8859-1", "de_DE.ISO-8859-1", CHARSET_LATIN},
        charset_case{"iso_8859_15", "ISO-8859-15", "de_DE.ISO-8859-15@euro", CHARSET_LATIN},
        charset_case{"unknown_set", "KOI8-R", "ru_RU.KOI8-R", CHARSET_ASCII},
        charset_case{"neighbour_of_latin_1", "ISO-8859-2", "pl_PL.ISO-8859-2", CHARSET_ASCII},
        charset_case{"neighbour_of_latin_9", "ISO-8859-16", "ro_RO.ISO-8859-16", CHARSET_ASCII},
        charset_case{"c_locale", "ANSI_X3.4-1968", "C", CHARSET_ASCII},
        charset_case{"written_without_marks_or_capitals", "utf8", "C.utf8", CHARSET_UTF8},
        charset_case{"latin_without_marks", "iso885915", "de_DE.iso885915@euro", CHARSET_LATIN},
        // musl: the codeset is UTF-8 for every locale but C; the name says it.
        charset_case{"musl_utf_8", "UTF-8", "de_DE.UTF-8", CHARSET_UTF8},
        charset_case{"musl_iso_8859_1", "UTF-8", "de_DE.ISO-8859-1", CHARSET_LATIN},
        charset_case{"musl_iso_8859_15", "UTF-8", "de_DE.ISO-8859-15@euro", CHARSET_LATIN},
        charset_case{"musl_unknown_set", "UTF-8", "ru_RU.KOI8-R", CHARSET_ASCII},
        charset_case{"musl_name_without_point", "UTF-8", "de_DE", CHARSET_UTF8},
        charset_case{"no_name", "UTF-8", nullptr, CHARSET_UTF8}),
    [](const ::testing::TestParamInfo<charset_case>& param) { return std::string(param.param.what); });

// The locales every system has, through the process's own locale.
TEST(Charset, OfTheProcesssLocale) {
    ASSERT_NE(setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(terminal_charset(), CHARSET_ASCII);
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(terminal_charset(), CHARSET_UTF8);
    setlocale(LC_CTYPE, "C");
}

}  // namespace
