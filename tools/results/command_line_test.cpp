#include "tools/results/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/test_files.h"
#include "tools/results/class_fixture.h"

namespace results {
namespace {

using testing::programPath;
using testing::runProcess;
using testing::smallClass;

struct UsageCase {
    std::vector<std::string> arguments;
    const char* error;
};

const UsageCase kUsageErrors[] = {
    {{}, "no student directory given"},
    {{"--format", "xml", "ada"}, "unknown format 'xml' (text, csv, json or html)"},
    {{"--format"}, "option '--format' needs a value"},
    {{"--colour", "ada"}, "unknown option '--colour'"},
    {{"-o"}, "option '-o' needs a value"},
    {{"-o", "", "ada"}, "option '-o' needs a file name"},
    {{"ada", "--name", "Ada"}, "'--name Ada' names no directory (put it before its DIR)"},
    {{"--by-topic", "--format=json", "ada"}, "--by-topic goes with --format csv"},
};

TEST(CommandLine, UsageErrorsGoToStandardErrorWithStatus2) {
    for (const UsageCase& c : kUsageErrors) {
        SCOPED_TRACE(c.error);
        std::ostringstream out, err;
        EXPECT_EQ(runResults(c.arguments, out, err), status::kUsage);
        EXPECT_EQ(out.str(), "");
        const std::string text = err.str();
        EXPECT_EQ(
            text.rfind("proctor results: " + std::string(c.error) + "\nusage: proctor results ", 0),
            0u)
            << text;
        EXPECT_NE(text.find("Try 'proctor results --help' for more.\n"), std::string::npos);
    }
}

TEST(CommandLine, OptionsInEitherSpellingAndNamesForTheNextDirectory) {
    const Parsed parsed = parseOptions({"--format=csv", "--by-topic", "--name", "Ada L",
                                        "class/ada/", "ben", "--output", "r.csv", "--", "-odd"});
    ASSERT_EQ(parsed.error, "");
    const Options& o = parsed.options;
    EXPECT_EQ(o.format, Format::Csv);
    EXPECT_TRUE(o.byTopic);
    EXPECT_EQ(o.output, "r.csv");
    ASSERT_EQ(o.students.size(), 3u);
    EXPECT_EQ(o.students[0].path, "class/ada/");
    EXPECT_EQ(o.students[0].name, "Ada L");
    EXPECT_EQ(o.students[1].name, "ben");
    EXPECT_EQ(o.students[2].path, "-odd");
    // --by-topic alone means the CSV it belongs to.
    EXPECT_EQ(parseOptions({"--by-topic", "ada"}).options.format, Format::Csv);
}

TEST(CommandLine, HelpAndVersion) {
    std::ostringstream out, err;
    EXPECT_EQ(runResults({"--help"}, out, err), status::kRead);
    EXPECT_EQ(out.str().rfind("usage: proctor results [--format text|csv|json|html]", 0), 0u);
    EXPECT_NE(out.str().find("Exit status: 0 when every file was read, 1 when"), std::string::npos);
    EXPECT_EQ(err.str(), "");

    const testing::ProcessResult version =
        runProcess(programPath("proctor-results"), {"--version"}, ".");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("proctor results ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
}

TEST(CommandLine, ProgramReportsEachDamagedFileAndEndsWithStatus1) {
    const testing::ProcessResult run =
        runProcess(programPath("proctor-results"), {"--format", "csv", "ada/", "ben", "cy"},
                   smallClass().root);
    EXPECT_EQ(run.status, status::kProblems);
    EXPECT_EQ(run.err,
              "proctor results: cy, section 1: SECTRES.1: error 62 (input past end of file)\n");
    // Everything else is still written, the trailing slash naming the student all the same.
    EXPECT_EQ(run.out.find("\r\nada,1,Math,Number and Algebra,14,13,9,64,69,"),
              run.out.find("\r\n"))
        << run.out;
    EXPECT_NE(run.out.find("\r\nben,3,"), std::string::npos);
    EXPECT_NE(run.out.find("\r\ncy,3,"), std::string::npos);

    const testing::ProcessResult clean =
        runProcess(programPath("proctor-results"), {"ada", "ben"}, smallClass().root);
    EXPECT_EQ(clean.status, status::kRead);
    EXPECT_EQ(clean.err, "");
}

TEST(CommandLine, OutputFileHoldsWhatStandardOutputWouldRelativeToWhereItStarted) {
    const std::string& root = smallClass().root;
    const testing::ProcessResult shown =
        runProcess(programPath("proctor-results"), {"--format", "json", "ada", "cy"}, root);
    const testing::ProcessResult written =
        runProcess(programPath("proctor-results"),
                   {"--format", "json", "ada", "cy", "-o", "class.json"}, root);
    EXPECT_EQ(written.status, status::kProblems);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(proctor::testing::readFile(root + "/class.json"), shown.out);

    const testing::ProcessResult nowhere =
        runProcess(programPath("proctor-results"), {"ada", "-o", "no/such/dir/r.txt"}, root);
    EXPECT_EQ(nowhere.status, status::kProblems);
    EXPECT_EQ(nowhere.err.rfind("proctor results: cannot write no/such/dir/r.txt", 0), 0u)
        << nowhere.err;
}

}  // namespace
}  // namespace results
