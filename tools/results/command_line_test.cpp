// SPDX-License-Identifier: MIT
#include "tools/results/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/test_files.h"
#include "tools/results/class_fixture.h"

namespace results {
namespace {

using testing::programPath;
using testing::runProcess;
using testing::smallClass;

// Checks the command at two levels. Where an option or a message is the point, parseOptions and
// runResults are called in the test process, with string streams for the report and the errors.
// Where paths, files and the exit status matter, the built proctor-results program runs as a
// process, and apart from --version it starts in a class or student directory, so that students
// and -o files can be named relative to it. Tests that rename, edit or delete student files work
// on the copy that copiedClass makes, because smallClass is shared between tests.
struct UsageCase {
    std::vector<std::string> arguments;
    // The message alone: the loop that uses the table adds the "proctor results: " before it and
    // the usage line after it.
    const char* error;
};

// Messages are compared word for word, so a change of wording in the parser has to be made here
// too. Neighbouring rows mark fine distinctions: a final "-o" lacks a value, while "-o" followed
// by an empty argument has one that names no file; "--by-tpoic" is close enough to a real option
// to get a suggestion, "--colour" is not.
const UsageCase kUsageErrors[] = {
    {{}, "no student directory given"},
    {{"--format", "xml", "ada"},
     "unknown format 'xml' (text, csv, json, html, gradebook or qti-results)"},
    {{"--attempts", "--items", "ada"}, "--attempts and --items are two reports: give one"},
    {{"--items", "--attempt", "last", "ada"}, "unknown attempt 'last' (first, latest or best)"},
    {{"--attempt", "best", "ada"}, "--attempt goes with --items (or the html page)"},
    {{"--attempts", "--format", "html", "ada"}, "--attempts is written as text, csv or json"},
    {{"--items", "--format", "gradebook", "ada"},
     "--items is a report of its own: not with --format gradebook or qti-results"},
    {{"--format"}, "option '--format' needs a value"},
    {{"--colour", "ada"}, "unknown option '--colour'"},
    {{"--by-tpoic", "ada"}, "unknown option '--by-tpoic'; did you mean '--by-topic'?"},
    {{"-o"}, "option '-o' needs a value"},
    {{"-o", "", "ada"}, "option '-o' needs a file name"},
    {{"ada", "--name", "Ada"}, "'--name Ada' names no directory (put it before its DIR)"},
    {{"--by-topic", "--format=json", "ada"}, "--by-topic goes with --format csv"},
    {{"--sort", "age", "ada"}, "unknown order 'age' (name or score)"},
};

TEST(CommandLine, UsageErrorsGoToStandardErrorWithStatus2) {
    for (const UsageCase& c : kUsageErrors) {
        SCOPED_TRACE(c.error);
        std::ostringstream out, err;
        EXPECT_EQ(runResults(c.arguments, out, err), status::kUsage);
        // A usage error leaves standard output empty, so a redirected report never holds the
        // message.
        EXPECT_EQ(out.str(), "");
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        // The same test is used throughout for output whose tail is long or varies.
        const std::string text = err.str();
        EXPECT_EQ(
            text.rfind("proctor results: " + std::string(c.error) + "\nusage: proctor results ", 0),
            0u)
            << text;
        EXPECT_NE(text.find("Try 'proctor results --help' for more.\n"), std::string::npos);
    }
}

TEST(CommandLine, OptionsInEitherSpellingAndNamesForTheNextDirectory) {
    // One call covers both "--format=csv" and "--output r.csv". --name applies to the next
    // directory only, so ben keeps its own name, and "--" ends the options, so "-odd" is a
    // directory.
    const Parsed parsed = parseOptions({"--format=csv", "--by-topic", "--name", "Ada L",
                                        "class/ada/", "ben", "--output", "r.csv", "--", "-odd"});
    ASSERT_EQ(parsed.error, "");
    const Options& o = parsed.options;
    EXPECT_EQ(o.format, Format::Csv);
    EXPECT_TRUE(o.byTopic);
    EXPECT_EQ(o.output, "r.csv");
    // ASSERT rather than EXPECT, because the lines below index the vector and must not run if it
    // is shorter.
    ASSERT_EQ(o.students.size(), 3u);
    // The path keeps its trailing slash as typed; only the name is worked out separately.
    EXPECT_EQ(o.students[0].path, "class/ada/");
    EXPECT_EQ(o.students[0].name, "Ada L");
    EXPECT_EQ(o.students[1].name, "ben");
    EXPECT_EQ(o.students[2].path, "-odd");
    // --by-topic alone means the CSV it belongs to.
    EXPECT_EQ(parseOptions({"--by-topic", "ada"}).options.format, Format::Csv);
}

TEST(CommandLine, ReportAndAttemptChosenInEitherSpelling) {
    struct Case {
        std::vector<std::string> arguments;
        Listing listing;
        AttemptChoice attempt;
        Format format;
    };
    // Repeats are allowed: a second --items changes nothing, and of two --attempt options the last
    // wins, so "first" then "latest" gives Latest. With html, --attempt is accepted without
    // --items and the listing stays Results.
    const Case cases[] = {
        {{"ada"}, Listing::Results, AttemptChoice::Latest, Format::Text},
        {{"--attempts", "--format=csv", "ada"},
         Listing::Attempts,
         AttemptChoice::Latest,
         Format::Csv},
        {{"--items", "--attempt=first", "ada"}, Listing::Items, AttemptChoice::First, Format::Text},
        {{"--attempt", "best", "--items", "--items", "ada"},
         Listing::Items,
         AttemptChoice::Best,
         Format::Text},
        {{"--format", "html", "--attempt", "first", "--attempt", "latest", "ada"},
         Listing::Results,
         AttemptChoice::Latest,
         Format::Html},
        {{"--format", "qti-results", "ada"},
         Listing::Results,
         AttemptChoice::Latest,
         Format::QtiResults},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parseOptions(c.arguments);
        // front() needs a non-empty vector, so a row added to the table must have at least one
        // argument.
        SCOPED_TRACE(c.arguments.front());
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.listing, c.listing);
        EXPECT_EQ(parsed.options.attempt, c.attempt);
        EXPECT_EQ(parsed.options.format, c.format);
    }
}

TEST(CommandLine, HelpAndVersion) {
    std::ostringstream out, err;
    // Help that was asked for is no error: it goes to standard output with status 0, unlike the
    // usage text of a usage error.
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
    // cy has a damaged section 1, while ada and ben read without problems, so one run shows both a
    // reported problem and the rows that survive it.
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
    // The first two columns are student and section. cy still has its row for section 3, so damage
    // in one section does not cost the student the others.
    EXPECT_NE(run.out.find("\r\nben,3,"), std::string::npos);
    EXPECT_NE(run.out.find("\r\ncy,3,"), std::string::npos);

    // The same class without cy gives status 0, which ties the status 1 above to cy alone.
    const testing::ProcessResult clean =
        runProcess(programPath("proctor-results"), {"ada", "ben"}, smallClass().root);
    EXPECT_EQ(clean.status, status::kRead);
    EXPECT_EQ(clean.err, "");
}

TEST(CommandLine, OutputFileHoldsWhatStandardOutputWouldRelativeToWhereItStarted) {
    const std::string& root = smallClass().root;
    // cy is included on purpose: its damage makes both runs end with status 1, and the report must
    // still be written whole to either place.
    const testing::ProcessResult shown =
        runProcess(programPath("proctor-results"), {"--format", "json", "ada", "cy"}, root);
    const testing::ProcessResult written =
        runProcess(programPath("proctor-results"),
                   {"--format", "json", "ada", "cy", "-o", "class.json"}, root);
    EXPECT_EQ(written.status, status::kProblems);
    EXPECT_EQ(written.out, "");
    // Compared byte for byte, so -o may change where the report goes but nothing in it.
    EXPECT_EQ(proctor::testing::readFile(root + "/class.json"), shown.out);

    // Missing directories on the output path are not created. The student reads without trouble
    // here, yet a report that cannot be written gives status 1, not the usage status.
    const testing::ProcessResult nowhere =
        runProcess(programPath("proctor-results"), {"ada", "-o", "no/such/dir/r.txt"}, root);
    EXPECT_EQ(nowhere.status, status::kProblems);
    EXPECT_EQ(nowhere.err.rfind("proctor results: cannot write no/such/dir/r.txt", 0), 0u)
        << nowhere.err;
}

}  // namespace
}  // namespace results

namespace results {
namespace {

namespace fs = std::filesystem;

// Runs the program as a process of its own with `directory` as its working directory, against
// which relative student and -o paths are resolved.
testing::ProcessResult results(const std::vector<std::string>& arguments,
                               const std::string& directory = smallClass().root) {
    return runProcess(programPath("proctor-results"), arguments, directory);
}

// A class directory of its own with copies of Ada and Ben.
std::string copiedClass() {
    // The copies can be renamed, edited or cut down without other tests seeing it.
    const std::string root = proctor::testing::makeTempDir(false);
    testing::copyStudent(smallClass().ada, root + "/ada");
    testing::copyStudent(smallClass().ben, root + "/ben");
    return root;
}

TEST(CommandLine, OneDirectoryIsOneStudentAndANameIsOneStudent) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // The first and last rows spell one directory in two ways, so comparing the typed paths would
    // not catch them; their expected text stops at the parenthesis. The middle row has two real
    // directories that differ but were given one name.
    const Case cases[] = {
        {{"ada", "ben", "./ada/"}, "proctor results: ada and ./ada/ are one directory ("},
        {{"--name", "Sam", "ada", "--name", "Sam", "ben"},
         "proctor results: two students are named Sam (ada and ben): tell them apart with "
         "--name\n"},
        {{"ben", "cy/../ben"}, "proctor results: ben and cy/../ben are one directory ("},
    };
    for (const Case& c : cases) {
        const testing::ProcessResult run = results(c.arguments);
        EXPECT_EQ(run.status, status::kUsage) << run.err;
        EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(CommandLine, AStudentIsNamedByTheDirectoryItResolvesTo) {
    // "." has no name of its own, so the student takes the name of the resolved directory, ada,
    // with the path as typed in parentheses.
    EXPECT_EQ(results({"."}, smallClass().ada).out.rfind("ada (.)\n", 0), 0u);
    EXPECT_EQ(results({"../ada/."}, smallClass().ben).out.rfind("ada (../ada/.)\n", 0), 0u);
}

TEST(CommandLine, TerminalEscapesInNamesAndFilesArePrintedAsVisibleText) {
    const std::string root = copiedClass();
    // ESC ] 0 ; up to BEL sets a terminal's title and ESC [2J clears its screen, so printing this
    // name raw would act on the terminal. The leading "x" gives the search below a fixed start.
    const std::string odd = "x\x1b]0;pwned\a\x1b[2J";
    fs::rename(root + "/ada", root + "/" + odd);
    // The missing file causes a problem message, which brings the odd name to standard error as
    // well as into the report.
    fs::remove(root + "/" + odd + "/SECTRES.2");
    for (const std::string format : {"text", "csv"}) {
        const testing::ProcessResult run = results({"--format", format, odd}, root);
        SCOPED_TRACE(format);
        EXPECT_EQ(run.status, status::kProblems);
        for (const std::string* text : {&run.out, &run.err}) {
            EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
            EXPECT_EQ(text->find('\a'), std::string::npos);
            // The expected text holds a backslash, x, 1 and b as four ordinary characters in place
            // of the one ESC byte.
            EXPECT_NE(text->find("x\\x1b]0;pwned"), std::string::npos) << *text;
        }
    }
}

TEST(CommandLine, TheReportNeverLandsOnAFileOfATestBeingRead) {
    const std::string root = copiedClass();
    const std::string before = proctor::testing::readFile(root + "/ada/SECTRES.1");
    // The lower-case spelling is refused too, so the check ignores case. PARMS.TXT shows that it
    // covers more than the section results, and files of the second student as well as the first.
    for (const std::string output : {"ada/SECTRES.1", "ada/sectres.1", "ben/PARMS.TXT"}) {
        const testing::ProcessResult run = results({"ada", "ben", "-o", output}, root);
        EXPECT_EQ(run.status, status::kProblems);
        EXPECT_EQ(run.err, "proctor results: cannot write " + output +
                               ": it is a file of a test being read\n");
    }
    // Read before the runs and compared after them: the refusal has to come before the file is
    // opened for writing, since opening it could already empty it.
    EXPECT_EQ(proctor::testing::readFile(root + "/ada/SECTRES.1"), before);
    // A report of its own beside the files is fine.
    EXPECT_EQ(results({"ada", "-o", "ada/report.txt"}, root).status, status::kRead);

    // A device is not replaced; a link to a file has its file replaced.
    const testing::ProcessResult device = results({"ada", "-o", "/dev/zero"}, root);
    EXPECT_EQ(device.status, status::kProblems);
    EXPECT_NE(device.err.find("cannot write /dev/zero: it is a device"), std::string::npos);
    proctor::testing::writeFile(root + "/old.txt", "old");
    fs::create_symlink(root + "/old.txt", root + "/link.txt");
    EXPECT_EQ(results({"ada", "-o", "link.txt"}, root).status, status::kRead);
    // Writing goes through the link: link.txt is still a link, and the report is found in old.txt
    // in place of "old".
    EXPECT_TRUE(fs::is_symlink(root + "/link.txt"));
    EXPECT_EQ(proctor::testing::readFile(root + "/old.txt").rfind("ada (ada)\n", 0), 0u);
    // "-" after -o stands for standard output, not for a file of that name.
    const testing::ProcessResult dash = results({"ada", "-o", "-"}, root);
    EXPECT_EQ(dash.out.rfind("ada (ada)\n", 0), 0u);
}

TEST(CommandLine, AClassDirectoryIsReadAsItsStudents) {
    const std::string root = copiedClass();
    fs::create_directory(root + "/notes");  // no test: not a student
    const testing::ProcessResult run = results({"--format", "json", "."}, root);
    // ASSERT, because parsing output that is not JSON would throw and hide the program's own
    // message.
    ASSERT_EQ(run.status, status::kRead) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    ASSERT_EQ(doc["students"].size(), 2u);
    // The order is part of the check: listing a directory promises none by itself, yet ada must
    // come before ben.
    EXPECT_EQ(doc["students"][0]["name"], "ada");
    EXPECT_EQ(doc["students"][1]["name"], "ben");
    EXPECT_EQ(doc["title"], "Quillmoor General Aptitude Practice Test");
}

TEST(CommandLine, StudentsOfAnotherTestAreRefused) {
    const std::string root = copiedClass();
    // A difference in either file alone must be enough to make it another test.
    for (const char* file : {"SECTDAT.2", "PARMS.TXT"}) {
        const std::string dir = root + "/other-" + file;
        testing::copyStudent(root + "/ben", dir);
        std::string text = proctor::testing::readFile(dir + "/" + file);
        // One byte changes and the length stays. If the file holds "Quillmoor" its Q becomes X,
        // giving "Xuillmoor"; otherwise the byte at index 10 is overwritten, so the text must be
        // longer than that.
        text[text.find("Quillmoor") != std::string::npos ? text.find("Quillmoor") : 10] = 'X';
        proctor::testing::writeFile(dir + "/" + file, text);
        // ben is an unchanged copy and passes; the altered directory comes last and is compared
        // with ada, the first student given.
        const testing::ProcessResult run =
            results({"ada", "ben", std::string("other-") + file}, root);
        SCOPED_TRACE(file);
        EXPECT_EQ(run.status, status::kUsage);
        EXPECT_NE(run.err.find(std::string("other-") + file + " sat another test than ada"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(CommandLine, ByTestGivesEachTestItsOwnClass) {
    const std::string root = copiedClass();
    testing::copyStudent(root + "/ben", root + "/other");
    std::string parms = proctor::testing::readFile(root + "/other/PARMS.TXT");
    // Both words have nine letters, so the file keeps its length and whatever follows the title
    // stays at its offset.
    parms.replace(parms.find("Quillmoor"), 9, "Elsewhere");
    proctor::testing::writeFile(root + "/other/PARMS.TXT", parms);

    // "other" stands between ada and ben, so grouping only neighbours would give three groups. Two
    // are expected, in the order in which their tests first appear.
    const testing::ProcessResult json =
        results({"--by-test", "--format", "json", "ada", "other", "ben"}, root);
    ASSERT_EQ(json.status, status::kRead) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    ASSERT_EQ(doc["tests"].size(), 2u);
    EXPECT_EQ(doc["tests"][0]["title"], "Quillmoor General Aptitude Practice Test");
    ASSERT_EQ(doc["tests"][0]["students"].size(), 2u);
    EXPECT_EQ(doc["tests"][0]["students"][1]["name"], "ben");
    EXPECT_EQ(doc["tests"][1]["title"], "Elsewhere General Aptitude Practice Test");
    EXPECT_EQ(doc["tests"][1]["students"][0]["name"], "other");

    const std::string csv = results({"--by-test", "--format", "csv", "ada", "other"}, root).out;
    EXPECT_EQ(csv.rfind("test,student,section,", 0), 0u);
    EXPECT_NE(csv.find("\r\nElsewhere General Aptitude Practice Test,other,1,"), std::string::npos);
    // The search starts at 1 to pass over the header's own "test,". It is case-sensitive, so the
    // "Test," that ends a title in the rows does not match.
    EXPECT_EQ(csv.find("test,", 1), std::string::npos);  // one header
}

TEST(CommandLine, CsvGuardsFormulasUnlessRawAndAddsAByteOrderMarkOnRequest) {
    const std::string root = copiedClass();
    // Takes the text between the header's line end and the next comma. This works only for a cell
    // without a comma or quoting, which holds for the names below.
    const auto firstCell = [](const std::string& csv) {
        const size_t start = csv.find("\r\n") + 2;
        return csv.substr(start, csv.find(',', start) - start);
    };
    // One name for each of five opening characters that a spreadsheet may act on. "-2" is guarded
    // although it is a plain number: the student rows make no exception for numbers, as
    // writeCsvRow does.
    for (const char* name : {"=SUM(A1:A9)", "+1", "-2", "@cmd", "\tx"}) {
        const std::string guarded = results({"--format", "csv", "--name", name, "ada"}, root).out;
        EXPECT_EQ(firstCell(guarded), std::string("'") + name) << name;
        const std::string raw =
            results({"--format", "csv", "--csv-raw", "--name", name, "ada"}, root).out;
        EXPECT_EQ(firstCell(raw), name);
    }
    const std::string bom = results({"--format", "csv", "--bom", "ada"}, root).out;
    // The mark comes once, directly before the header, with no line end between them.
    EXPECT_EQ(bom.rfind("\xEF\xBB\xBFstudent,section,", 0), 0u);
    EXPECT_EQ(results({"--format", "csv", "ada"}, root).out.rfind("student,", 0), 0u);
}

}  // namespace
}  // namespace results
