// SPDX-License-Identifier: MIT
#include "tools/results/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "console/failure.h"
#include "console/files.h"
#include "console/output_path.h"
#include "console/printable_text.h"
#include "tools/cli/command_line.h"
#include "tools/results/answer_reports.h"
#include "tools/results/formats.h"
#include "tools/results/item_analysis.h"
#include "tools/results/printable_output.h"
#include "tools/results/read_ahead.h"
#include "tools/results/student_loader.h"

#ifndef PROCTOR_VERSION
// Used when the build passes no version of its own; --version prints this word after the command's
// name.
#define PROCTOR_VERSION "unknown"
#endif

namespace results {

namespace {

namespace fs = std::filesystem;

// Begins the messages on standard error and the line --version prints, and is the name given to
// the command-line reader.
constexpr const char* kCommand = "proctor results";

// Printed after a usage error too, so an option added in describe() needs its place here as well.
constexpr const char* kUsage =
    "usage: proctor results [--format text|csv|json|html] [--by-topic] [-o FILE]\n"
    "                       [--sort name|score] [--csv-raw] [--bom] [--by-test]\n"
    "                       [--attempts | --items [--attempt first|latest|best]]\n"
    "                       [--format gradebook|qti-results]\n"
    "                       [--name NAME] DIR [[--name NAME] DIR]...\n";

constexpr const char* kDescription =
    "A class's results: for each student's test directory DIR (the directory "
    "that holds its PARMS.TXT), every section's figures, topics and items missed. "
    "A class directory (one whose folders are the students' tests) stands for "
    "its students. A student is one directory, named after it; the same "
    "directory or name twice is refused, and so are students of different tests.";

constexpr const char* kFooter =
    "The score is the items right at the first try over all the section's items,\n"
    "rounded as the topic report rounds; \"% of attempted\" is the summary's figure.\n"
    "Topics count complete sections only. A file that is missing, damaged or\n"
    "inconsistent is reported for its student and section, in the report and on\n"
    "standard error, its section is left out of every figure, and everything else\n"
    "is still written. See proctor-results(1) for the columns and keys.\n"
    "Exit status: 0 when every file was read, 1 when some file was missing or\n"
    "damaged (or the report could not be written), 2 for a usage error or a\n"
    "class refused (the same student twice, students of different tests).";

// The words of the command as CLI11 reads them.
struct Words {
    // Kept as the words typed; parseOptions turns them into enum values, so that an unknown word
    // gets a message listing the accepted ones.
    std::string format, sort, attempt;
    bool attempts = false;
    bool items = false;
    // Only the place CLI11 binds the option to. parseOptions takes the names from the option's own
    // results, since --name may come once for each DIR.
    std::string name;
    std::vector<std::string> dirs;
    // The options belong to the CLI::App of the CommandLine given to describe(), so these pointers
    // may be used only while that object lives. They tell whether an option was given at all, and
    // where it stood among the others.
    CLI::Option* formatOption = nullptr;
    CLI::Option* attemptOption = nullptr;
    CLI::Option* outputOption = nullptr;
    CLI::Option* nameOption = nullptr;
    CLI::Option* dirOption = nullptr;
};

// Binds every option to a field of `options` or `words`. CLI11 writes through these references
// while parsing, so both must outlive the reading. parseOptions and helpText share this function,
// which keeps the help and the accepted options the same.
void describe(proctor_cli::CommandLine& line, Options& options, Words& words) {
    CLI::App& app = line.app();
    words.formatOption = proctor_cli::addValue(app, "--format", words.format, "FORMAT",
                                               "text (the default), csv, json or html; "
                                               "gradebook, a CSV for a gradebook import (a row "
                                               "per student, a column per section score, the "
                                               "total and the status); qti-results, QTI 3.0 "
                                               "results (an assessmentResult per student and "
                                               "attempt)");
    app.add_flag("--by-topic", options.byTopic,
                 "csv: one row per student and topic instead of per section");
    words.outputOption = proctor_cli::addValue(
        app, "-o,--output", options.output, "FILE",
        "write the report to FILE instead of standard output (a file is replaced whole, "
        "through a link to it; a pipe or terminal is written to; - is standard output; never "
        "a file of a test being read, a directory or a device)");
    proctor_cli::addValue(app, "--sort", words.sort, "ORDER",
                          "html: the class table's first order, name (the default) or score; "
                          "the other order follows, folded");
    app.add_flag("--csv-raw", options.csvRaw,
                 "csv: cells as they are (no ' before a cell that begins with = + - @, a tab "
                 "or CR), for scripts");
    app.add_flag("--bom", options.bom, "csv: begin with a UTF-8 byte-order mark");
    app.add_flag("--by-test", options.byTest,
                 "students of different tests: one class per test, each under its title, "
                 "instead of a refusal");
    app.add_flag("--attempts", words.attempts,
                 "every attempt of every student (text, csv or json): its dates, mode, status "
                 "and score, from the answer histories");
    app.add_flag("--items", words.items,
                 "the item analysis (text, csv or json; html shows it too): facility, "
                 "discrimination, choices, flags, reliability");
    // The option is kept as well as its word: parseOptions must tell "--attempt latest" from no
    // --attempt, because only a given one is refused beside reports that do not use it.
    words.attemptOption = proctor_cli::addValue(
        app, "--attempt", words.attempt, "WHICH",
        "the attempt the item analysis reads: latest (the default), first or best complete "
        "attempt of each student");
    // Each --name is read from its place among the DIRs.
    words.nameOption = proctor_cli::addValue(app, "--name", words.name, "NAME",
                                             "the name of the student whose DIR follows "
                                             "(default: the directory's own name)");
    app.add_flag("--version", options.version, "the version");
    words.dirOption = line.addWords(app, "DIR", words.dirs);
    app.footer(kFooter);
}

struct FormatName {
    std::string_view name;
    Format format;
};
// Words are matched exactly, so "CSV" is unknown. The array's size must equal the entries listed:
// a larger one would add an entry with an empty name, which an empty --format would then match. A
// new format also needs a case in writeReport and a place in parseOptions' message.
constexpr std::array<FormatName, 6> kFormats = {{{"text", Format::Text},
                                                 {"csv", Format::Csv},
                                                 {"json", Format::Json},
                                                 {"html", Format::Html},
                                                 {"gradebook", Format::Gradebook},
                                                 {"qti-results", Format::QtiResults}}};

// The name a student has until refuseRepeats looks at the real path. It is worked out from the
// path's text, so it also serves for a directory that does not exist: "class/ada" and "class/ada/"
// both give "ada".
std::string directoryName(const std::string& path) {
    fs::path p(path);
    if (!p.has_filename()) p = p.parent_path();  // "ada/" names ada
    std::string name = p.filename().string();
    if (name.empty() || name == "." || name == "..")
        name = fs::absolute(p).lexically_normal().filename().string();
    // A path such as "/" has no last part to take a name from; the path itself stands in, so the
    // name is not empty.
    return name.empty() ? path : name;
}

std::string printable(std::string_view text) {
    return proctor::printableText(text);
}

// Tells a student's directory from a class directory by its PARMS.TXT.
bool holdsTest(const fs::path& directory) {
    // The name as the package writes it needs no listing of the folder.
    struct stat st;
    // lstat looks at the entry itself and does not follow a link. This is the quick way, one call
    // for each folder of a large class.
    if (::lstat((directory / "PARMS.TXT").c_str(), &st) == 0) return true;
    // Reached only when the exact spelling is absent, for instance where the file is named
    // "parms.txt".
    return !proctor::findWithoutCase(directory.string(), "PARMS.TXT").empty();
}

// Resolves links, "." and "..", so two spellings of one directory compare equal. The path must
// exist for that; on failure the result is empty, which callers take as "not known".
std::string realPath(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    return ec ? std::string() : real.string();
}

// A class directory (a folder whose subfolders are tests, as `proctor new
// --students` lays one out) stands for its students, in name order; any
// other directory is one student.
std::vector<StudentDirectory> expandClasses(const std::vector<StudentDirectory>& given,
                                            std::string& error) {
    // Keeps the order of the command line, with each class's students standing where the class was
    // given.
    std::vector<StudentDirectory> students;
    for (const StudentDirectory& student : given) {
        std::error_code ec;
        const fs::path dir(student.path);
        // A path that is missing or is no directory is passed on as a student, so that its reading
        // reports it. A folder with a PARMS.TXT is one student even when folders below it hold
        // tests too.
        if (!fs::is_directory(dir, ec) || holdsTest(dir)) {
            students.push_back(student);
            continue;
        }
        std::vector<fs::path> tests;
        std::vector<fs::path> linked;  // tests reached through a link
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            // Only the class's direct subfolders are looked at, and those without a PARMS.TXT are
            // passed over. is_directory follows links, so a linked test counts as a student.
            if (entry.is_directory(ec) && holdsTest(entry.path())) {
                tests.push_back(entry.path());
                // When it cannot be told whether the entry is a link, it is treated as one: its
                // real path is then resolved later instead of being put together from the class's.
                if (entry.is_symlink(ec) || ec) linked.push_back(entry.path());
            }
        }
        if (tests.empty()) {
            students.push_back(student);  // its report says what is missing
            continue;
        }
        // One name cannot serve several students, and a class of one is refused as well, so the
        // rule does not depend on how many folders happen to be there.
        if (student.named) {
            error = "'--name " + student.name + "' names one student, and " + student.path +
                    " is a class of " + std::to_string(tests.size());
            // The caller must look at `error`, not at the empty list, to see the refusal.
            return {};
        }
        // All in one folder: their paths' order is their names' order, which
        // a comparison of the whole strings finds sooner than one of paths.
        std::sort(tests.begin(), tests.end(),
                  [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
        // A folder that is no link lies where the class really is.
        const std::string classReal = realPath(student.path);
        // For a class at /home/c with a plain folder ada and a link bob, ada gets the real path
        // /home/c/ada straight away. Bob's is left empty and refuseRepeats resolves it. This
        // spares one path resolution for each ordinary folder.
        for (const fs::path& test : tests) {
            const bool known =
                !classReal.empty() && std::find(linked.begin(), linked.end(), test) == linked.end();
            students.push_back({test.string(), test.filename().string(), false,
                                known ? (fs::path(classReal) / test.filename()).string() : ""});
        }
    }
    return students;
}

// One directory is one student, and one name one student: the same
// directory twice (by its real path) or a name twice is refused.
std::string refuseRepeats(std::vector<StudentDirectory>& students) {
    // Both maps point into `students`, so the vector must not grow or be reordered while they are
    // in use.
    std::map<std::string, const StudentDirectory*> byPath;
    std::map<std::string, const StudentDirectory*> byName;
    for (StudentDirectory& student : students) {
        // expandClasses has filled in realPath for the plain folders of a class; the others are
        // resolved here.
        const std::string real =
            student.realPath.empty() ? realPath(student.path) : student.realPath;
        // "." and "ada/." are named as the directory they resolve to.
        if (!student.named && !real.empty()) student.name = fs::path(real).filename().string();
        // A path that does not resolve cannot be compared with the others; it is still held to the
        // rule on names below.
        if (!real.empty()) {
            const auto [seen, fresh] = byPath.emplace(real, &student);
            if (!fresh)
                return seen->second->path + " and " + student.path + " are one directory (" + real +
                       "): a student is counted once";
        }
    }
    // A second pass, because names are final only after the first. It also gives the better
    // message: "ada" and "./ada" share a name, but are reported as one directory, not as two
    // students to be told apart.
    for (const StudentDirectory& student : students) {
        const auto [seen, fresh] = byName.emplace(student.name, &student);
        if (!fresh)
            return "two students are named " + student.name + " (" + seen->second->path + " and " +
                   student.path + "): tell them apart with --name";
    }
    // An empty message means no objection, as in the other refuse functions here.
    return {};
}

// The students sat one test, or the message that says which did not.
std::string refuseMixedTests(const ClassResults& results) {
    // The first student with sections sets the test the others are compared with.
    const StudentResults* first = nullptr;
    for (const StudentResults& student : results.students) {
        if (student.sections.empty()) continue;  // nothing read, nothing to mix
        if (first == nullptr) {
            first = &student;
        } else if (student.testIdentity != first->testIdentity) {
            return student.name + " sat another test than " + first->name + " (\"" +
                   student.packageTitle + "\" beside \"" + first->packageTitle +
                   "\", or other sections): give the students of one test at a time, or --by-test";
        }
    }
    return {};
}

// Device and inode together identify a file whatever path or link leads to it; comparing path
// texts would miss a second name for the same file. The order exists for std::set.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator<(const FileId& o) const {
        return device != o.device ? device < o.device : inode < o.inode;
    }
};

// stat follows links, so a link has the identity of its target. No value means the path does not
// exist or could not be looked at.
std::optional<FileId> idOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The report may not land on a file of a test it reads (a student's
// SECTRES.1, or a name the package would find without case there).
std::string refuseTestFile(const std::string& output,
                           const std::vector<StudentDirectory>& students) {
    // Works out first where the output would really land, as that decides whether any file would
    // be replaced.
    proctor::OutputTarget target;
    try {
        target = proctor::outputTarget(output);
    } catch (const proctor::OutputRefused&) {
        return {};  // the writer says so itself
    }
    // Only an output that replaces a whole file is checked against the tests; for the other kinds
    // the walk through the students' folders is skipped.
    if (target.kind != proctor::OutputKind::WholeFile) return {};
    // Files and folders are kept apart: `files` answers for an output that exists, `folders` for
    // one that would be new.
    std::set<FileId> files;
    std::set<FileId> folders;
    for (const StudentDirectory& student : students) {
        std::error_code ec;
        // The walk below lists what is inside the directory but not the directory itself, so it is
        // added here.
        if (const auto id = idOf(student.path)) folders.insert(*id);
        for (auto it = fs::recursive_directory_iterator(student.path, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Entries directly in the student's directory have depth 0. Those at depth 2 are still
            // recorded but not entered, so a/b/c is known and a/b/c/d is not.
            if (it.depth() >= 2) it.disable_recursion_pending();
            const std::optional<FileId> id = idOf(it->path().string());
            // An entry that cannot be looked at, such as a link to nowhere, has no identity to
            // compare.
            if (!id) continue;
            (it->is_directory(ec) ? folders : files).insert(*id);
        }
    }
    // Without a value the output does not exist yet, and the folder it would be made in is
    // compared instead.
    const std::optional<FileId> existing = idOf(target.path);
    const fs::path path(target.path);
    // A bare file name has an empty parent path, which stat would fail on; it means the current
    // directory.
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::optional<FileId> folder = idOf(parent.string());
    // An existing output is refused when it is one of the tests' files, by whatever link or path
    // it was named. A new one is refused when its folder belongs to a test and already has that
    // name in other letters: "sectres.1" beside SECTRES.1.
    const bool named =
        existing ? files.count(*existing) > 0
                 : folder && folders.count(*folder) > 0 &&
                       !proctor::findWithoutCase(parent.string(), path.filename().string()).empty();
    if (!named) return {};
    return "cannot write " + output + ": it is a file of a test being read";
}

// Gives the same words that --attempt accepts; they also go into the report as the basis of the
// item analysis.
const char* attemptName(AttemptChoice choice) {
    return choice == AttemptChoice::First  ? "first"
           : choice == AttemptChoice::Best ? "best"
                                           : "latest";
}

// Sends the classes to the writer for the chosen listing and format. `tests` must hold at least
// one class, since front() is used without a check; groupByTest sees to that.
void writeReport(std::ostream& out, const Options& options,
                 const std::vector<ClassResults>& tests) {
    const CsvStyle csv = {options.csvRaw, options.bom};
    // The page always has the item analysis: --items --format html is the page.
    if (options.listing != Listing::Results && options.format != Format::Html) {
        // Only text goes through the filter; csv and json are written to `out` directly. The
        // filter is declared before the stream that uses it, so it is destroyed after it.
        PrintableOutput filter(out);
        std::ostream text(&filter);
        std::ostream& to = options.format == Format::Text ? text : out;
        if (options.listing == Listing::Attempts) {
            writeAttempts(to, tests.front(), options.format, csv);
        } else {
            writeItems(to, tests.front(), options.format, csv, attemptName(options.attempt));
        }
        // The listings have been written in full here; going on would add the class's results
        // after them.
        return;
    }
    switch (options.format) {
        case Format::Gradebook:
            writeGradebook(out, tests.front(), csv);
            break;
        case Format::QtiResults:
            writeQtiResults(out, tests.front());
            break;
        case Format::Text: {
            // Filtered a line at a time as it is written, never held whole.
            PrintableOutput filter(out);
            std::ostream text(&filter);
            if (options.byTest) {
                writeTextByTest(text, tests);
            } else {
                writeText(text, tests.front());
            }
            break;
        }
        case Format::Csv:
            if (options.byTest) {
                writeCsvByTest(out, tests, options.byTopic, csv);
            } else {
                writeCsv(out, tests.front(), options.byTopic, csv);
            }
            break;
        case Format::Json:
            if (options.byTest) {
                writeJsonByTest(out, tests);
            } else {
                writeJson(out, tests.front());
            }
            break;
        case Format::Html:
            if (options.byTest) {
                writeHtmlByTest(out, tests, options.sort);
            } else {
                writeHtml(out, tests.front(), options.sort);
            }
            break;
    }
}

// The students by test, each test in the order its first student came; a
// student of whom nothing could be read joins the first.
std::vector<ClassResults> groupByTest(std::vector<StudentResults> students) {
    // `tests` and `identities` grow together: identities[i] is the test of tests[i]. Students A of
    // test X, B unread, C of test Y and D of test X give X with A, D, B and Y with C.
    std::vector<ClassResults> tests;
    std::vector<std::string> identities;
    // Held back until the end, because the first test may not have been met yet when such a
    // student comes.
    std::vector<StudentResults> unread;
    for (StudentResults& student : students) {
        if (student.sections.empty()) {
            unread.push_back(std::move(student));
            continue;
        }
        const auto known = std::find(identities.begin(), identities.end(), student.testIdentity);
        if (known == identities.end()) {
            identities.push_back(student.testIdentity);
            tests.emplace_back();
            tests.back().title = student.packageTitle;
            tests.back().students.push_back(std::move(student));
        } else {
            tests[static_cast<size_t>(known - identities.begin())].students.push_back(
                std::move(student));
        }
    }
    // When no student could be read there is still one class, without a title, so that the report
    // can list them and its users may call front().
    if (tests.empty()) tests.emplace_back();
    for (StudentResults& student : unread) tests.front().students.push_back(std::move(student));
    return tests;
}

// The local calendar day. Ten characters and the closing zero fit in the buffer.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace

// Reads the words in two steps: CLI11 splits them into options and directories, then the code here
// checks the values and which options go together. The first error found is returned at once in
// Parsed::error, and the options may then be only partly filled.
Parsed parseOptions(const std::vector<std::string>& arguments) {
    Parsed parsed;
    Options& options = parsed.options;
    proctor_cli::CommandLine line(kCommand, kUsage, kDescription);
    Words words;
    describe(line, options, words);
    const proctor_cli::CommandLine::Reading reading = line.read(arguments);
    options.help = reading.help;
    // Help comes before the reading's error and the checks below, so it is shown even when no DIR
    // was given.
    if (options.help) return parsed;
    if (!reading.error.empty()) {
        parsed.error = reading.error;
        return parsed;
    }
    // A --name names the DIR that follows it.
    std::string pendingName;
    // The counters walk the two lists of values in step with the parse order. "--name Ada d1 d2
    // --name Bob d3" gives d1 the name Ada, leaves d2 its own, and gives d3 the name Bob.
    size_t names = 0;
    size_t dirs = 0;
    // Uses up the pending name, so it goes to one directory only. The last field, the real path,
    // stays empty until expandClasses or refuseRepeats works it out.
    const auto addStudent = [&](const std::string& dir) {
        options.students.push_back({dir, pendingName.empty() ? directoryName(dir) : pendingName,
                                    !pendingName.empty(), ""});
        pendingName.clear();
    };
    for (const CLI::Option* option : line.app().parse_order()) {
        if (option == words.nameOption) {
            pendingName = option->results().at(names++);
            // An empty pendingName means that no name is waiting, so an empty name would be lost
            // without a word if it were let through.
            if (pendingName.empty()) {
                parsed.error = "option '--name' needs a name";
                return parsed;
            }
        } else if (option == words.dirOption) {
            addStudent(words.dirs.at(dirs++));
        }
    }
    while (dirs < words.dirs.size()) addStudent(words.dirs.at(dirs++));  // after --
    // An empty output stands for standard output further on, so an empty file name has to be
    // caught here, where it can still be told from no option at all.
    if (words.outputOption->count() > 0 && options.output.empty()) {
        // The message uses the spelling that was typed. If both were, the later one counts.
        std::string spelt = "-o";
        for (const std::string& arg : arguments) {
            if (arg == "--output" || arg.rfind("--output=", 0) == 0) spelt = "--output";
            if (arg == "-o") spelt = "-o";
        }
        parsed.error = "option '" + spelt + "' needs a file name";
        return parsed;
    }
    if (!words.sort.empty()) {
        if (words.sort != "name" && words.sort != "score") {
            parsed.error = "unknown order '" + words.sort + "' (name or score)";
            return parsed;
        }
        options.sort = words.sort == "name" ? SortOrder::Name : SortOrder::Score;
    }
    // Whether the format was typed matters below: --by-topic alone switches to csv, but beside an
    // explicit "text" it is an error.
    const bool formatGiven = words.formatOption->count() > 0;
    if (formatGiven) {
        const auto known = std::find_if(kFormats.begin(), kFormats.end(), [&](const FormatName& f) {
            return f.name == words.format;
        });
        if (known == kFormats.end()) {
            parsed.error = "unknown format '" + words.format +
                           "' (text, csv, json, html, gradebook or qti-results)";
            return parsed;
        }
        options.format = known->format;
    }
    if (words.attempts && words.items) {
        parsed.error = "--attempts and --items are two reports: give one";
        return parsed;
    }
    // Both being given was refused above, so the order of the two tests does not matter.
    options.listing = words.items      ? Listing::Items
                      : words.attempts ? Listing::Attempts
                                       : Listing::Results;
    const bool attemptGiven = words.attemptOption->count() > 0;
    if (attemptGiven) {
        if (words.attempt != "first" && words.attempt != "latest" && words.attempt != "best") {
            parsed.error = "unknown attempt '" + words.attempt + "' (first, latest or best)";
            return parsed;
        }
        options.attempt = words.attempt == "first"    ? AttemptChoice::First
                          : words.attempt == "latest" ? AttemptChoice::Latest
                                                      : AttemptChoice::Best;
    }
    // --version needs no directory, so it returns before the checks on students and combinations.
    if (options.version) return parsed;
    // Still set only when no directory came after the last --name.
    if (!pendingName.empty()) {
        parsed.error = "'--name " + pendingName + "' names no directory (put it before its DIR)";
    } else if (options.students.empty()) {
        parsed.error = "no student directory given";
    } else if (options.byTopic && formatGiven && options.format != Format::Csv) {
        parsed.error = "--by-topic goes with --format csv";
    } else if (options.byTopic && !formatGiven) {
        options.format = Format::Csv;
    } else if (options.listing != Listing::Results &&
               (options.format == Format::Gradebook || options.format == Format::QtiResults)) {
        parsed.error = std::string(options.listing == Listing::Items ? "--items" : "--attempts") +
                       " is a report of its own: not with --format gradebook or qti-results";
    } else if (options.listing == Listing::Attempts && options.format == Format::Html) {
        // Html is refused for this listing alone; --items with html is allowed, as the page holds
        // the item analysis anyway.
        parsed.error = "--attempts is written as text, csv or json";
    } else if (attemptGiven && options.listing != Listing::Items &&
               options.format != Format::Html) {
        parsed.error = "--attempt goes with --items (or the html page)";
    } else if (options.byTest && options.listing != Listing::Results) {
        parsed.error = "--by-test goes with the class's results, not --attempts or --items";
    }
    return parsed;
}

namespace {

// Describes the command afresh, as the one parseOptions built ended with that call. The options
// and words here only give CLI11 something to bind to.
std::string helpText() {
    proctor_cli::CommandLine line(kCommand, kUsage, kDescription);
    Options options;
    Words words;
    describe(line, options, words);
    return line.helpOf(line.app());
}

}  // namespace

// Settles who the students are, reads them, groups them by test, works out the pooled figures and
// writes the report. Problems with single files do not stop it: they go to `err` and change the
// exit status, while refusals end it before any report is written.
int runResults(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const Parsed parsed = parseOptions(arguments);
    if (!parsed.error.empty()) {
        err << kCommand << ": " << printable(parsed.error) << "\n"
            << kUsage << "Try 'proctor results --help' for more.\n";
        return status::kUsage;
    }
    const Options& options = parsed.options;
    if (options.help) {
        out << helpText();
        return status::kRead;
    }
    if (options.version) {
        out << kCommand << " " << PROCTOR_VERSION << "\n";
        return status::kRead;
    }

    // For a class that cannot be reported on as given; it ends with the same status as a usage
    // error but without the usage text.
    const auto refuse = [&](const std::string& message) {
        err << kCommand << ": " << printable(message) << "\n";
        return status::kUsage;
    };
    std::string error;
    // Classes are expanded before repeats are looked for, so a student given alone and again
    // through the class directory is caught.
    std::vector<StudentDirectory> students = expandClasses(options.students, error);
    if (error.empty()) error = refuseRepeats(students);
    if (!error.empty()) return refuse(error);
    if (!options.output.empty()) {
        // Checked on the expanded list, so the files of each student in a class are covered, and
        // before the reading, so a refused output costs no work. It counts as a report that could
        // not be written, hence the other exit status.
        error = refuseTestFile(options.output, students);
        if (!error.empty()) {
            err << kCommand << ": " << printable(error) << "\n";
            return status::kProblems;
        }
    }

    ClassResults results;
    SectionDataCache sectionData;  // a test's section data decoded once
    {
        // Every student's reading comes back here: one descriptor for the class.
        const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The first student shows which files a student of the class has;
        // the others' are read ahead while the ones before are worked on.
        // Two readers, each with every other folder.
        constexpr size_t kReaders = 2;
        // Empty while the first student is read, and for the whole class when the readers could
        // not be started.
        std::vector<std::unique_ptr<ReadAhead>> ahead;
        for (size_t i = 0; i < students.size(); ++i) {
            // Starts the readers once, after the first student's loading has filled filesRead. A
            // class of one never gets here.
            if (i == 1 && here >= 0 && !sectionData.filesRead.empty()) {
                try {
                    // With five students, numbered from 0, the first reader gets 1 and 3 and the
                    // second 2 and 4. The loop below takes student i from reader (i - 1) % 2, so
                    // the two sums must be changed together.
                    for (size_t r = 0; r < kReaders; ++r) {
                        std::vector<std::string> folders;
                        for (size_t j = 1 + r; j < students.size(); j += kReaders)
                            folders.push_back(students[j].path);
                        ahead.push_back(std::make_unique<ReadAhead>(here, std::move(folders),
                                                                    sectionData.filesRead));
                    }
                } catch (const std::system_error&) {
                    ahead.clear();  // no thread to be had: each student is read in turn
                }
            }
            results.students.push_back(
                loadStudent(students[i].path, students[i].name, &sectionData, here,
                            ahead.empty() ? FolderSnapshot{} : ahead[(i - 1) % kReaders]->next()));
        }
        // The readers were given the descriptor, so they are ended before it is closed.
        ahead.clear();
        if (here >= 0) ::close(here);
    }
    // What makes a test the same is known only from the students' files, so this check has to wait
    // until they are loaded.
    if (!options.byTest) {
        error = refuseMixedTests(results);
        if (!error.empty()) return refuse(error);
    }
    // Written before the report, one line for each problem, such as "proctor results: Ada, section
    // 2: ...". Section 0 concerns the whole student and is left out of the line.
    for (const StudentResults& student : results.students) {
        for (const Problem& problem : student.problems) {
            std::string line = student.name;
            if (problem.section > 0) line += ", section " + std::to_string(problem.section);
            err << kCommand << ": " << printable(line + ": " + problem.message) << "\n";
        }
    }
    // Must be asked before the next line moves the students out of `results`.
    int exitStatus = results.hasProblems() ? status::kProblems : status::kRead;
    // Without --by-test the mixed tests were refused above, so this gives a single class.
    std::vector<ClassResults> tests = groupByTest(std::move(results.students));
    // Taken once, so that all the classes of one report bear the same day even if it is made
    // around midnight.
    const std::string date = today();
    for (ClassResults& test : tests) {
        test.topics = classTopics(test.students);
        test.date = date;
        test.itemAnalysis = analyseItems(test, options.attempt);
        test.itemAnalysisBasis = attemptName(options.attempt);
    }
    if (options.output.empty()) {
        // Written as it is made: a class's report is never held whole.
        writeReport(out, options, tests);
        out.flush();
        // Checked after the flush, because a full disk or a closed pipe may show only when the
        // buffered text is really written.
        if (!out) {
            err << kCommand << ": cannot write to standard output\n";
            exitStatus = status::kProblems;
        }
    } else {
        // A file is replaced whole, so its text is made first.
        std::ostringstream text;
        // If making the text fails, the old file has not been touched yet.
        writeReport(text, options, tests);
        try {
            proctor::writeOutput(options.output, text.str(), out);
        } catch (const std::exception& failure) {
            // "cannot write FILE: why", as every message of the command reads.
            std::string message = failure.what();
            // Turns "r.csv: cannot write: disk full" into "cannot write r.csv: disk full". A
            // message that does not begin this way is printed as it came.
            const std::string named = options.output + ": cannot write: ";
            if (message.rfind(named, 0) == 0)
                message = "cannot write " + options.output + ": " + message.substr(named.size());
            err << kCommand << ": " << printable(message) << "\n";
            exitStatus = status::kProblems;
        }
    }
    return exitStatus;
}

}  // namespace results
