// SPDX-License-Identifier: MIT
#include "tools/proctor/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace proctor_cmd {
namespace {

using Args = std::vector<std::string>;

// What one call gave. `status` starts at -1, which is neither the 0 of a help nor the 2 of a usage
// error, so a call that never sets it shows.
struct Read {
    std::optional<Invocation> inv;
    int status = -1;
    std::string out, err;
};

// Runs readCommandLine on string streams, so that the tests can see which stream a text went to.
Read read(const Args& args) {
    Read r;
    std::ostringstream out, err;
    r.inv = readCommandLine(args, out, err, r.status);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(CommandLineTest, ReadsEachCommand) {
    // The expected fields of the Invocation; a row has to state the defaults too, such as "." for
    // a directory not given.
    struct Case {
        Args args;
        Command command;
        std::string dir;
        bool force;
        Args from;
        Args passOn;
    };
    // The rows that look alike differ in one point: "--" turns "--odd" into a directory, "./new"
    // is a folder where "new" is the command, and --help after results is passed on rather than
    // answered.
    const Case cases[] = {
        {{}, Command::Run, ".", false, {}, {}},
        {{"t"}, Command::Run, "t", false, {}, {}},
        {{"--", "--odd"}, Command::Run, "--odd", false, {}, {}},
        {{"./new"}, Command::Run, "./new", false, {}, {}},
        {{"new", "t"}, Command::New, "t", false, {}, {}},
        {{"new", "--force", "t"}, Command::New, "t", true, {}, {}},
        {{"new", "t", "--from", "src"}, Command::New, "t", false, {"src"}, {}},
        {{"new", "t", "--from", "a.txt", "b.txt", "--force"},
         Command::New,
         "t",
         true,
         {"a.txt", "b.txt"},
         {}},
        {{"results", "--html", "-o", "x"}, Command::Results, ".", false, {}, {"--html", "-o", "x"}},
        {{"--version"}, Command::Version, ".", false, {}, {}},
        {{"version"}, Command::Version, ".", false, {}, {}},
        {{"results", "--help"}, Command::Results, ".", false, {}, {"--help"}},
    };
    for (const Case& c : cases) {
        const Read r = read(c.args);
        const std::optional<Invocation>& inv = r.inv;
        // ASSERT, because the lines below dereference `inv`; the words and the error text say
        // which row failed.
        ASSERT_TRUE(inv) << testing::PrintToString(c.args) << ": " << r.err;
        EXPECT_EQ(inv->command, c.command) << testing::PrintToString(c.args);
        EXPECT_EQ(inv->dir, c.dir) << testing::PrintToString(c.args);
        EXPECT_EQ(inv->force, c.force) << testing::PrintToString(c.args);
        EXPECT_EQ(inv->from, c.from) << testing::PrintToString(c.args);
        EXPECT_EQ(inv->passOn, c.passOn) << testing::PrintToString(c.args);
    }
}

TEST(CommandLineTest, ImportOptionsOfNewArePassedOnInOrder) {
    // --draw comes twice with --seed between, which tells the order given from a grouping by
    // option. The second is written "--draw=9" and must still come out as two words.
    const Read r = read(
        {"new", "t", "--from", "a.gift", "--draw", "20", "--seed", "7", "--verbose", "--draw=9"});
    ASSERT_TRUE(r.inv) << r.err;
    EXPECT_EQ(r.inv->from, Args{"a.gift"});
    EXPECT_EQ(r.inv->importOptions,
              (Args{"--draw", "20", "--seed", "7", "--verbose", "--draw", "9"}));
    EXPECT_FALSE(r.inv->split);
    // Here --split stands before --from: the check that the two go together does not depend on
    // their order.
    const Read split = read({"new", "t", "--split", "--from", "a.gift"});
    ASSERT_TRUE(split.inv) << split.err;
    EXPECT_TRUE(split.inv->split);
}

TEST(CommandLineTest, ImportOptionsArePassedOnAndEndTheSources) {
    // --from takes several words, so this shows that the next option ends its list: "latin1" must
    // become the value of --encoding and not a second source.
    const Read r =
        read({"new", "t", "--from", "a.gift", "--encoding", "latin1", "--topic-level", "2"});
    ASSERT_TRUE(r.inv) << r.err;
    EXPECT_EQ(r.inv->from, Args{"a.gift"});
    EXPECT_EQ(r.inv->importOptions, (Args{"--encoding", "latin1", "--topic-level", "2"}));
    const Read missing = read({"new", "t", "--from", "a", "--encoding"});
    EXPECT_FALSE(missing.inv);
    // Only the first line is compared, as the usage lines follow the message.
    EXPECT_EQ(missing.err.substr(0, missing.err.find('\n')),
              "proctor new: option '--encoding' needs a value");
}

// Each on standard error with status 2: the message, the usage lines of
// the command, and where its help is.
TEST(CommandLineTest, UsageErrorsSayWhatWasWrong) {
    // Each message must begin with the command and a colon, since the loop cuts the command's name
    // out of it for its last two checks.
    const std::pair<Args, std::string> cases[] = {
        {{"--bogus"}, "proctor: unknown option '--bogus'"},
        {{"a", "b"}, "proctor: one directory only (got 'a' and 'b')"},
        {{"nwe", "t"},
         "proctor: one directory only (got 'nwe' and 't'); did you mean 'proctor new'?"},
        {{"new"}, "proctor new: which directory? (proctor new DIR)"},
        {{"new", "a", "b"}, "proctor new: one directory only (got 'a' and 'b')"},
        {{"new", "t", "--from"}, "proctor new: option '--from' needs a value"},
        {{"new", "t", "--from", "a", "--from", "b"},
         "proctor new: --from is given once, with every source after it"},
        {{"new", "t", "-x"}, "proctor new: unknown option '-x'"},
        {{"new", "t", "--forse"}, "proctor new: unknown option '--forse'; did you mean '--force'?"},
        {{"new", "t", "--split"}, "proctor new: --split goes with --from FILE..."},
        {{"new", "t", "--from", "a.gift", "--draw"}, "proctor new: option '--draw' needs a number"},
        {{"check"}, "proctor check: which test? (proctor check DIR)"},
        // An option of another command is refused as that command's.
        {{"check", "t", "--force"},
         "proctor check: unknown option '--force' (an option of proctor new)"},
    };
    for (const auto& [args, message] : cases) {
        const Read r = read(args);
        EXPECT_FALSE(r.inv) << testing::PrintToString(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Cuts the error at its first line end; the lines after it are searched below.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), message);
        // For "proctor new: unknown option '-x'" this gives "proctor new", so the usage and the
        // hint must be those of `new`, not the general ones.
        const std::string command = message.substr(0, message.find(':'));
        // The line end in front requires the usage to start a line of its own, after the message.
        EXPECT_NE(r.err.find("\nusage: " + command), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Try '" + command + " --help' for more.\n"), std::string::npos);
    }
}

TEST(CommandLineTest, EveryCommandAnswersHelpOnStandardOutput) {
    // Just the start of each help is given. "help" must answer as --help does, and "new t -h"
    // shows that a help is answered even when a directory was given.
    const std::pair<Args, std::string> cases[] = {
        {{"--help"}, "usage: proctor [DIR]\n"},
        {{"help"}, "usage: proctor [DIR]\n"},
        {{"new", "--help"}, "usage: proctor new DIR [--force]"},
        {{"new", "t", "-h"}, "usage: proctor new DIR [--force]"},
        {{"check", "--help"}, "usage: proctor check DIR\n"},
    };
    for (const auto& [args, start] : cases) {
        const Read r = read(args);
        // A help returns no Invocation, just as a usage error does; the status 0 and the empty
        // error stream tell them apart.
        EXPECT_FALSE(r.inv) << testing::PrintToString(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(r.out.rfind(start, 0), 0u) << r.out;
    }
}

}  // namespace
}  // namespace proctor_cmd
