#include "tools/proctor/command_line.h"

#include <gtest/gtest.h>

namespace proctor_cmd {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, ReadsEachCommand) {
    struct Case {
        Args args;
        Command command;
        std::string dir;
        bool force;
        Args from;
        Args passOn;
    };
    const Case cases[] = {
        {{}, Command::Run, ".", false, {}, {}},
        {{"t"}, Command::Run, "t", false, {}, {}},
        {{"--", "--odd"}, Command::Run, "--odd", false, {}, {}},
        {{"./new"}, Command::Run, "./new", false, {}, {}},
        {{"new", "t"}, Command::New, "t", false, {}, {}},
        {{"new", "--force", "t"}, Command::New, "t", true, {}, {}},
        {{"new", "t", "--from", "src"}, Command::New, "t", false, {"src"}, {}},
        {{"new", "t", "--from", "a.txt", "b.txt", "--force"}, Command::New, "t", true,
         {"a.txt", "b.txt"}, {}},
        {{"results", "--html", "-o", "x"}, Command::Results, ".", false, {}, {"--html", "-o", "x"}},
        {{"--help"}, Command::Help, ".", false, {}, {}},
        {{"help"}, Command::Help, ".", false, {}, {}},
        {{"--version"}, Command::Version, ".", false, {}, {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto inv = readCommandLine(c.args, error);
        ASSERT_TRUE(inv) << testing::PrintToString(c.args) << ": " << error;
        EXPECT_EQ(inv->command, c.command) << testing::PrintToString(c.args);
        EXPECT_EQ(inv->dir, c.dir) << testing::PrintToString(c.args);
        EXPECT_EQ(inv->force, c.force) << testing::PrintToString(c.args);
        EXPECT_EQ(inv->from, c.from) << testing::PrintToString(c.args);
        EXPECT_EQ(inv->passOn, c.passOn) << testing::PrintToString(c.args);
    }
}

TEST(CommandLineTest, ImportOptionsOfNewArePassedOnInOrder) {
    std::string error;
    const auto inv = readCommandLine(
        {"new", "t", "--from", "a.gift", "--draw", "20", "--seed", "7", "--verbose"}, error);
    ASSERT_TRUE(inv) << error;
    EXPECT_EQ(inv->from, Args{"a.gift"});
    EXPECT_EQ(inv->importOptions, (Args{"--draw", "20", "--seed", "7", "--verbose"}));
    EXPECT_FALSE(inv->split);
    const auto split = readCommandLine({"new", "t", "--split", "--from", "a.gift"}, error);
    ASSERT_TRUE(split) << error;
    EXPECT_TRUE(split->split);
}

TEST(CommandLineTest, ImportOptionsArePassedOnAndEndTheSources) {
    std::string error;
    const auto inv = readCommandLine(
        {"new", "t", "--from", "a.gift", "--encoding", "latin1", "--topic-level", "2"}, error);
    ASSERT_TRUE(inv) << error;
    EXPECT_EQ(inv->from, Args{"a.gift"});
    EXPECT_EQ(inv->importOptions, (Args{"--encoding", "latin1", "--topic-level", "2"}));
    EXPECT_FALSE(readCommandLine({"new", "t", "--from", "a", "--encoding"}, error));
    EXPECT_EQ(error, "new: --encoding needs a value");
}

TEST(CommandLineTest, UsageErrorsSayWhatWasWrong) {
    const std::pair<Args, std::string> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"a", "b"}, "one directory only (got 'a' and 'b')"},
        {{"new"}, "new: which directory? (proctor new DIR)"},
        {{"new", "a", "b"}, "new: one directory only (got 'a' and 'b')"},
        {{"new", "t", "--from"}, "new: --from needs a source folder or item files"},
        {{"new", "t", "--from", "a", "--from", "b"},
         "new: --from is given once, with every source after it"},
        {{"new", "t", "-x"}, "new: unknown option '-x'"},
        {{"new", "t", "--split"}, "new: --split goes with --from FILE..."},
        {{"new", "t", "--from", "a.gift", "--draw"}, "new: --draw needs a number"},
    };
    for (const auto& [args, message] : cases) {
        std::string error;
        EXPECT_FALSE(readCommandLine(args, error)) << testing::PrintToString(args);
        EXPECT_EQ(error, message);
    }
}

}  // namespace
}  // namespace proctor_cmd
