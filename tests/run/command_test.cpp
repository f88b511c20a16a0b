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

TEST_P(Command, AnswersOrRunsThePrank) {
    const command_case& c = GetParam();
    reset_world();
    fake_file a;
    a.name = "A.TXT";
    world.directory = {a};

    // What a back end asks before it prepares for the prank says the same.
    EXPECT_EQ(quibrax_runs_prank(c.word, c.slash_help), c.answer == nullptr);
    int status = quibrax_command(c.word, c.slash_help);
    if (c.answer != nullptr) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(world.output.rfind(c.answer, 0), 0u) << world.output;
        EXPECT_EQ(world.passes, 0);
        EXPECT_EQ(world.note_makes, 0);
    } else {
        EXPECT_EQ(status, 78);
        EXPECT_EQ(world.note_makes, 1);
        EXPECT_NE(world.output.find("FEHLER!"), std::string::npos);
    }
}

const char VERSION[] = "quibrax " QUIBRAX_VERSION "\n";
const char USAGE[] = "Usage: quibrax  (no arguments)\n";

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

// The usage answers what a user asks of it, and fits an 80-column screen.
TEST(Command, UsageSaysWhatItDoesHowToStopItAndWhereTheManualIs) {
    reset_world();
    EXPECT_EQ(quibrax_command("--help", false), 0);
    const std::string& usage = world.output;
    for (const char* part : {"April Fool's prank", "no arguments", "Ctrl-C", "man 6 quibrax", "README.TXT"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    size_t start = 0;
    for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
    EXPECT_EQ(start, usage.size()) << "the usage ends with a line break";
    for (char c : usage) EXPECT_TRUE(c == '\n' || (c >= ' ' && c < 127)) << "not ASCII: " << int(c);
}

}  // namespace
