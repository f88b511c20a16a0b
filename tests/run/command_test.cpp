#include <gtest/gtest.h>

#include <string>

#include "run/command.h"
#include "run/version.h"
#include "tests/run/fake_platform.h"

namespace {

// What one command line does: the version, the usage, or the whole prank.
struct command_case {
    const char* word;
    bool slash_help;
    const char* answer;  // nullptr: the prank runs
};

void PrintTo(const command_case& c, std::ostream* os) { *os << '"' << c.word << "\" slash " << c.slash_help; }

class Command : public ::testing::TestWithParam<command_case> {};

const char USAGE[] = "Usage: quibrax  (no arguments)\nthe target's manual\n";

// Each case with its output written, and with output whose writes come
// short: an answer then fails, the prank's status stays its own.
TEST_P(Command, AnswersOrRunsThePrank) {
    const command_case& c = GetParam();
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "output fails" : "output written");
        reset_world();
        world.output_fails = fails;
        fake_file a;
        a.name = "A.TXT";
        world.directory = {a};

        // What a back end asks before it prepares for the prank says the same.
        EXPECT_EQ(quibrax_runs_prank(c.word, c.slash_help), c.answer == nullptr);
        int status = quibrax_command(c.word, c.slash_help, USAGE);
        if (c.answer != nullptr) {
            EXPECT_EQ(status, fails ? 1 : 0);
            EXPECT_EQ(world.output, c.answer);
            EXPECT_EQ(world.passes, 0);
            EXPECT_EQ(world.note_makes, 0);
        } else {
            EXPECT_EQ(status, 78);
            EXPECT_EQ(world.note_makes, 1);
            EXPECT_NE(world.output.find("FEHLER!"), std::string::npos);
        }
    }
}

const char VERSION[] = "quibrax " QUIBRAX_VERSION "\n";

INSTANTIATE_TEST_SUITE_P(
    Words, Command,
    ::testing::Values(command_case{"", false, nullptr}, command_case{"", true, nullptr},
                      command_case{"--version", false, VERSION}, command_case{"--version", true, VERSION},
                      command_case{"--help", false, USAGE}, command_case{"--help", true, USAGE},
                      command_case{"/?", true, USAGE}, command_case{"/?", false, nullptr},
                      // Near misses are arguments like any other.
                      command_case{"--HELP", true, nullptr}, command_case{"-h", true, nullptr},
                      command_case{"--hel", false, nullptr}, command_case{"--helpx", false, nullptr},
                      command_case{"--versio", false, nullptr}, command_case{"--version=1", false, nullptr},
                      command_case{"/", true, nullptr}, command_case{"/??", true, nullptr},
                      command_case{"-", false, nullptr}));

// Each target's usage answers what a user asks of it, names the manual its
// own download carries, and fits an 80-column screen.
struct usage_case {
    const char* target;
    const char* usage;
    const char* carried;  // what the target's download carries for a manual
};

void PrintTo(const usage_case& c, std::ostream* os) { *os << c.target; }

class Usage : public ::testing::TestWithParam<usage_case> {};

TEST_P(Usage, SaysWhatItDoesHowToStopItAndWhereItsManualIs) {
    const usage_case& c = GetParam();
    reset_world();
    EXPECT_EQ(quibrax_command("--help", false, c.usage), 0);
    const std::string& usage = world.output;
    for (const char* part : {"April Fool's prank", "no arguments", "Ctrl-C"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    size_t last = usage.rfind('\n', usage.size() - 2) + 1;
    const std::string manual = usage.substr(last);
    EXPECT_EQ(manual.rfind("Manual: ", 0), 0u) << manual;
    EXPECT_NE(manual.find(c.carried), std::string::npos) << manual;
    // No man on DOS and Windows, and no README.TXT beside most downloads.
    EXPECT_EQ(manual.find("man 6") != std::string::npos, std::string(c.target) == "posix") << manual;
    size_t start = 0;
    for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
    EXPECT_EQ(start, usage.size()) << "the usage ends with a line break";
    for (char ch : usage) EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch < 127)) << "not ASCII: " << int(ch);
}

// What each download carries: the man page installed (or beside the
// program in the tarball), README.txt in the Windows zip, the read-me in
// the FreeDOS package's DOC directory.
INSTANTIATE_TEST_SUITE_P(
    Targets, Usage,
    ::testing::Values(usage_case{"posix", QUIBRAX_USAGE_POSIX, "quibrax.6"},
                      usage_case{"windows", QUIBRAX_USAGE_WINDOWS, "README.txt"},
                      usage_case{"dos", QUIBRAX_USAGE_DOS, "DOC\\QUIBRAX\\README.TXT"}),
    [](const ::testing::TestParamInfo<usage_case>& param) { return std::string(param.param.target); });

}  // namespace
