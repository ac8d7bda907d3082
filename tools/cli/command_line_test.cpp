// SPDX-License-Identifier: MIT
#include "tools/cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/cli/nearest_name.h"

namespace proctor_cli {
namespace {

// A tool of two commands, each with an option of its own.
struct Tool {
    // Must stay the first member: pack and unpack are initialised from it, and the pointers they
    // hold belong to it.
    CommandLine line{"tool", "usage: tool COMMAND ARGS...\n", "Does two things."};
    std::string output, section;
    std::vector<std::string> inputs;
    CLI::App* pack = line.command("pack", "usage: tool pack FILE... -o DIR\n", "packs");
    CLI::App* unpack = line.command("unpack", "usage: tool unpack DIR [--section N]\n", "unpacks");
    Tool() {
        addValue(*pack, "-o,--output", output, "DIR", "where to write");
        line.addWords(*pack, "inputs", inputs);
        // The value name "N" is what turns the message for a missing value into "needs a number".
        addValue(*unpack, "--section", section, "N", "one section only");
    }
    struct Run {
        std::optional<int> status;
        std::string out, err;
    };
    Run run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const std::optional<int> status = line.parse(args, out, err);
        return {status, out.str(), err.str()};
    }
};

// The cases cover a misspelt command, a misspelt option, an option of another command given to a
// command and to the tool, a missing value, a surplus word, and an option near nothing, which gets
// no suggestion.
TEST(CommandLine, UsageErrorsSayWhatWhereAndHowWithStatus2) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"pakc"},
         "tool: unknown command \"pakc\"; did you mean \"pack\"?\nusage: tool COMMAND ARGS...\n"
         "Try 'tool --help' for more.\n"},
        {{"pack", "a", "--outptu", "d"},
         "tool pack: unknown option '--outptu'; did you mean '--output'?\n"
         "usage: tool pack FILE... -o DIR\nTry 'tool pack --help' for more.\n"},
        {{"pack", "a", "--section=3", "-o", "d"},
         "tool pack: unknown option '--section' (an option of tool unpack)\n"
         "usage: tool pack FILE... -o DIR\nTry 'tool pack --help' for more.\n"},
        {{"pack", "a", "-o"},
         "tool pack: option '-o' needs a value\nusage: tool pack FILE... -o DIR\n"
         "Try 'tool pack --help' for more.\n"},
        {{"unpack", "--section"},
         "tool unpack: option '--section' needs a number\nusage: tool unpack DIR [--section N]\n"
         "Try 'tool unpack --help' for more.\n"},
        {{"unpack", "d"},
         "tool unpack: unexpected argument 'd'\nusage: tool unpack DIR [--section N]\n"
         "Try 'tool unpack --help' for more.\n"},
        {{"-o", "d"},
         "tool: unknown option '-o' (an option of tool pack)\nusage: tool COMMAND ARGS...\n"
         "Try 'tool --help' for more.\n"},
        {{"--zzz"},
         "tool: unknown option '--zzz'\nusage: tool COMMAND ARGS...\nTry 'tool --help' for "
         "more.\n"},
    };
    for (const auto& [args, message] : cases) {
        // A new tool for each case, so that no case sees what an earlier one left in the bound
        // strings, the vector or the command line.
        Tool tool;
        const Tool::Run run = tool.run(args);
        EXPECT_EQ(run.status, kUsageStatus) << testing::PrintToString(args);
        EXPECT_EQ(run.err, message);
        // A usage error writes to the error stream alone.
        EXPECT_EQ(run.out, "");
    }
}

TEST(CommandLine, EveryCommandAnswersHelpWithItsOwnUsageAndOptions) {
    Tool tool;
    const Tool::Run top = tool.run({"--help"});
    EXPECT_EQ(top.status, 0);
    // rfind with position 0 can only match at the start, so this checks that the usage comes
    // first, then a blank line and the description.
    EXPECT_EQ(top.out.rfind("usage: tool COMMAND ARGS...\n\nDoes two things.\n", 0), 0u) << top.out;
    EXPECT_NE(top.out.find("  pack "), std::string::npos) << top.out;
    Tool again;
    // The word before --help is a valid input, and the help asked for is still that of pack, not
    // of the tool.
    const Tool::Run pack = again.run({"pack", "a", "--help"});
    EXPECT_EQ(pack.status, 0);
    EXPECT_EQ(pack.out.rfind("usage: tool pack FILE... -o DIR\n", 0), 0u) << pack.out;
    // The name part is 18 characters with its indent and is padded to column 24, so at least two
    // spaces follow DIR.
    EXPECT_NE(pack.out.find("  -o, --output DIR  "), std::string::npos) << pack.out;
    EXPECT_EQ(pack.out.find("--section"), std::string::npos) << pack.out;
}

TEST(CommandLine, WhatIsReadIsKeptAndTheLastValueCounts) {
    Tool tool;
    // "-o d" comes after "--output=x" and replaces it. "a" and "b" are gathered from around the
    // options, and "-c" stands after the mark, so it is a word and is appended last.
    const Tool::Run run = tool.run({"pack", "a", "--output=x", "b", "-o", "d", "--", "-c"});
    EXPECT_EQ(run.status, std::nullopt) << run.err;
    EXPECT_EQ(&tool.line.chosen(), tool.pack);
    EXPECT_EQ(tool.output, "d");
    EXPECT_EQ(tool.inputs, (std::vector<std::string>{"a", "b", "-c"}));
}

// The allowance depends on the length without dashes: "pakc" has four letters and may differ by
// one edit, which the swap uses up; "--fromat" has six and may differ by two. "-x" has one letter
// and must match exactly, so it gets the empty string.
TEST(NearestName, ASlipOfTheHandIsNearAndAnotherWordIsNot) {
    const std::vector<std::string> names = {"pack", "unpack", "check", "--format", "--title"};
    const std::pair<const char*, const char*> cases[] = {
        {"pakc", "pack"},       {"chek", "check"}, {"unpak", "unpack"}, {"--fromat", "--format"},
        {"--titel", "--title"}, {"-x", ""},        {"frobnicate", ""},  {"--loud", ""},
    };
    for (const auto& [word, near] : cases) EXPECT_EQ(nearestName(word, names), near) << word;
}

}  // namespace
}  // namespace proctor_cli
