/*
 * Runs the itembank command line: the first word picks a row of the command table, the remaining
 * words become one Options value, and the row's function does the work and returns the exit
 * status. Pack and check share one pass that parses and checks the sources, and import runs the
 * same pass over the sources it has just written. Faults in the input gather in a Diagnostics, so
 * one run can report many; a fault that ends a command is thrown and printed in one place. Pack
 * and text write nothing while the diagnostics hold an error.
 */
#include "tools/itembank/commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "common/section_digit.h"
#include "common/section_format.h"
#include "console/change_set.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/output_path.h"
#include "console/printable_text.h"
#include "console/session_lock.h"
#include "tools/itembank/exchange/input_encoding.h"
#include "tools/itembank/import_commands.h"
#include "tools/itembank/shared/cp437_text.h"
#include "tools/itembank/shared/diagnostics.h"
#include "tools/itembank/shared/whole_file.h"
#include "tools/itembank/source/folder_completion.h"
#include "tools/itembank/source/item_check.h"
#include "tools/itembank/source/item_source.h"
#include "tools/itembank/source/phrase_table.h"
#include "tools/itembank/source/results_fit.h"
#include "tools/itembank/source/test_check.h"
#include "tools/itembank/source/text_file_check.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "itembank";
constexpr const char* kShellFile = "TSTSHLL.1";

// The words of the command line, mostly as typed: an empty string means the option was not given.
// The parser checks the section number alone; the other values are checked by the command that
// uses them.
struct Options {
    std::vector<std::string> inputs;
    std::string output;
    std::string parms;
    std::string data;
    std::optional<int> section;
    std::string format;      // export: gift or qti
    std::string sectionBy;   // import: category
    std::string perSection;  // import: items a section
    std::string draw;        // import: items drawn from each section
    std::string seed;        // import: the draw's seed
    bool split = false;      // import: a bank too large for a test as several
    bool verbose = false;    // every warning, none counted
    bool quiet = false;      // pack, check: errors only
    std::string title;       // import, complete: the package title
    std::string test;        // check: a laid-out test's directory
    std::string shownAs;     // check --test: the name its files go by in messages
    std::string encoding;    // import: the text inputs' encoding
    std::string topicLevel;  // import: path parts a topic keeps
    bool help = false;
};

// One row of the command table. usage appears in the help and in the messages for missing
// arguments; needsOutput makes -o compulsory before run is called; run returns the process's exit
// status.
struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    bool needsOutput;
    int (*run)(const Options&, std::ostream& err);
};

// Thrown for a fault that ends the command: printed as it stands.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string joinPath(const std::string& dir, const std::string& name) {
    return (fs::path(dir) / name).string();
}

// A bare file name has an empty parent path, which names no directory that could be listed or
// searched, so it becomes ".": "a.items" gives "." and "x/a.items" gives "x".
std::string directoryOf(const std::string& file) {
    const fs::path parent = fs::path(file).parent_path();
    return parent.empty() ? "." : parent.string();
}

// ---- reading what the checks need

struct ParmsCounts {
    // Either count is -1 when it was looked for and could not be read; the fault is then already
    // in the diagnostics.
    int sections = 0;
    int categories = 0;
};

// The two counts of a PARMS.TXT, UTF-8 or DOS: line 4 and line 7 + S.
ParmsCounts readParmsCounts(const std::string& path, Diagnostics& diagnostics) {
    const std::vector<std::string> lines = readTextLines(readWholeFile(path));
    // Reads the number that starts a line, after any spaces, and ignores what follows its digits:
    // "  12 x" gives 12. A missing line, a line without leading digits and a number above `most`
    // are each reported and give -1.
    const auto count = [&](size_t lineNumber, int most, const char* what) -> int {
        if (lineNumber > lines.size()) {
            diagnostics.error(path, static_cast<int>(lineNumber), std::string("no ") + what);
            return -1;
        }
        // Line numbers count from 1, as the messages show them; the vector counts from 0.
        const std::string& line = lines[lineNumber - 1];
        size_t i = line.find_first_not_of(' ');
        int value = 0;
        bool digits = false;
        for (; i != std::string::npos && i < line.size() &&
               std::isdigit(static_cast<unsigned char>(line[i]));
             ++i) {
            // Capping at 100000 keeps a long run of digits from overflowing int, and a capped
            // value is still far above either limit asked for below, so it is refused like any
            // other number too large.
            value = std::min(value * 10 + (line[i] - '0'), 100000);
            digits = true;
        }
        if (!digits || value > most) {
            diagnostics.error(
                path, static_cast<int>(lineNumber),
                std::string(what) + " \"" + line + "\" is not 0-" + std::to_string(most));
            return -1;
        }
        return value;
    };
    ParmsCounts counts;
    counts.sections = count(4, 10, "section count");
    if (counts.sections >= 0) counts.categories = count(7 + counts.sections, 45, "category count");
    return counts;
}

// The test shell the engine draws around the items, when one is at hand.
std::vector<std::string> findShell(const std::string& sourceDir, const Options& options) {
    // A shell beside the source wins over the one in the --data directory. With neither, the
    // result is empty and the check goes on without shell lines.
    std::vector<std::string> lines;
    const std::string beside = joinPath(sourceDir, kShellFile);
    if (fs::is_regular_file(beside)) {
        // A source in UTF-8; what cannot be converted is the text command's
        // to report.
        Diagnostics ignored;
        for (const std::string& line : readTextLines(readWholeFile(beside))) {
            std::string bytes;
            toCp437(line, TextUse::DosLine, beside, 0, ignored, bytes);
            lines.push_back(bytes);
        }
    } else if (!options.data.empty() && fs::is_regular_file(joinPath(options.data, kShellFile))) {
        // The copy in the data directory does not go through the conversion to code page 437 that
        // the one beside the source gets.
        lines = readTextLines(readWholeFile(joinPath(options.data, kShellFile)));
    }
    return lines;
}

// Every source parsed and checked; the diagnostics tell whether they may
// be packed.
std::vector<SectionSource> loadAndCheck(const Options& options, Diagnostics& diagnostics) {
    // What holds for all the sources goes into `base`; each source then gets its own copy, because
    // the directories to search and the shell depend on where that source lies.
    CheckOptions base;
    if (!options.parms.empty()) {
        const ParmsCounts counts = readParmsCounts(options.parms, diagnostics);
        if (counts.categories >= 0) {
            // The count and the file it came from are set together, so that a message about a
            // category out of range can name the PARMS.TXT that sets the bound.
            base.categoryCount = counts.categories;
            base.categoryCountFrom = options.parms;
        }
        if (counts.sections > 0) base.sectionCount = counts.sections;
    }
    std::vector<SectionSource> sections;
    std::map<char, std::string> digits;  // file digit -> source that writes it
    for (const std::string& file : options.inputs) {
        SectionSource section = parseItemSource(file, readWholeFile(file), diagnostics);
        CheckOptions checkOptions = base;
        // The order matters: the source's own directory is searched before the --data directory,
        // as the help text promises.
        checkOptions.materialDirs.push_back(directoryOf(file));
        if (!options.data.empty()) checkOptions.materialDirs.push_back(options.data);
        checkOptions.shellLines = findShell(directoryOf(file), options);
        checkSection(section, checkOptions, diagnostics);
        // A source without a usable section number has no output file to clash over, so it stays
        // out of the comparison.
        if (section.section > 0) {
            const char digit = proctor::sectionDigit(section.section);
            // emplace keeps the first source for a digit. If three sources claim section 2, the
            // second and the third are each reported against the first.
            const auto [it, fresh] = digits.emplace(digit, file);
            if (!fresh) {
                diagnostics.error(file, section.sectionLine,
                                  std::string("section ") + std::to_string(section.section) +
                                      " writes SECTIDX." + digit + " as " + it->second + " does");
            }
        }
        // Sections with faults are kept too, so the result has one entry for each input, in the
        // same order. namedByOrigin relies on that to pair sections with their origins.
        sections.push_back(std::move(section));
    }
    return sections;
}

// ---- writing

void makeDirectory(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A directory that is already there is no error. The second test makes sure that what stands
    // at the path really is a directory before files are written into it.
    if (ec || !fs::is_directory(dir)) {
        throw CommandError(dir + ": cannot make the directory: " + ec.message());
    }
}

// ---- the commands

// Errors always; warnings counted by kind, every one with --verbose, none
// with --quiet.
void report(const Diagnostics& diagnostics, const Options& options, std::ostream& err) {
    // Quiet is looked at first, so it wins when --verbose is given as well.
    if (!options.quiet) {
        diagnostics.printCounted(err, options.verbose);
        return;
    }
    for (const Diagnostic& d : diagnostics.list()) {
        if (!d.warning) err << formatDiagnostic(d) << "\n";
    }
}

// Lists the lines of text that a section's items bring to the data file, numbers included, so that
// the phrase table can be chosen from what will really be packed.
std::vector<std::string> linesToPack(const std::vector<proctor::ItemRecord>& items) {
    std::vector<std::string> lines;
    for (const proctor::ItemRecord& item : items) {
        for (int value : {item.storedNumber, item.answerKey, item.category, item.infoCode}) {
            lines.push_back(std::to_string(value));
        }
        lines.insert(lines.end(), item.stem.begin(), item.stem.end());
        lines.insert(lines.end(), item.choiceBlock.begin(), item.choiceBlock.end());
        // Explanations are stored by choice number, counted from 1; entry 0 is passed over.
        for (int c = 1; c <= proctor::limits::kChoices; ++c) {
            lines.insert(lines.end(), item.explanations[c].begin(), item.explanations[c].end());
        }
    }
    return lines;
}

// The results files beside a PARMS.TXT are the test's: written for
// another test's counts, the reports would call a fresh test damaged.
void checkResultsBeside(const std::string& parms, Diagnostics& diagnostics) {
    if (parms.empty() || !fs::is_regular_file(parms)) return;
    TestCounts counts;
    Diagnostics ignored;  // a PARMS.TXT that cannot be read is reported where it is read
    if (!readTestCounts(parms, counts, ignored)) return;
    std::error_code ec;
    std::vector<std::string> files;
    // With `ec` given, a folder that cannot be opened yields an empty listing instead of an
    // exception, and no results files are checked.
    for (const auto& entry : fs::directory_iterator(directoryOf(parms), ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    // A directory is listed in no fixed order; sorting keeps the messages in the same order from
    // run to run.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) checkResultsFit(file, counts, parms, diagnostics);
}

// Works in three stages: check the sources, pack each section in memory, then write all the files
// as one change. Faults found while packing still stop the run before the output folder is
// touched.
int runPack(const Options& options, std::ostream& err) {
    Diagnostics diagnostics;
    const std::vector<SectionSource> sections = loadAndCheck(options, diagnostics);
    checkResultsBeside(options.parms, diagnostics);
    struct Output {
        char digit;
        proctor::SectionIndex index;
        std::string data;
    };
    // The finished bytes of each section wait here until all sections are packed, so a section
    // that cannot be packed is found before the first file is written.
    std::vector<Output> outputs;
    if (!diagnostics.hasErrors()) {
        for (const SectionSource& section : sections) {
            proctor::ItemBank bank;
            for (const SourceItem& item : section.items) bank.items.push_back(toItemRecord(item));
            std::optional<std::vector<std::string>> phrases =
                choosePhrases(linesToPack(bank.items));
            // No phrase table can hold the section's characters. The loop moves on to the next
            // section rather than stopping, so one run reports each section that has this fault.
            if (!phrases) {
                diagnostics.error(section.file, section.sectionLine,
                                  "the section uses more different characters from 128 up "
                                  "than 127 phrase entries can hold");
                continue;
            }
            // The phrases and the index must be in the bank before packSectionData is called,
            // since it works from the bank alone.
            bank.phrases = std::move(*phrases);
            bank.index =
                proctor::freshSectionIndex(section.title, static_cast<int>(bank.items.size()));
            std::string data;
            try {
                data = proctor::packSectionData(bank);
            } catch (const std::invalid_argument& e) {
                diagnostics.error(section.file, section.sectionLine, e.what());
                continue;
            }
            const char digit = proctor::sectionDigit(section.section);
            outputs.push_back({digit, bank.index, std::move(data)});
        }
    }
    // Reported here and not right after the check, because packing may have added errors of its
    // own. Warnings are printed even when the pack goes ahead.
    report(diagnostics, options, err);
    if (diagnostics.hasErrors()) return 1;
    // The folder has to exist before the session lock is taken on it.
    makeDirectory(options.output);
    // Packing into a test that is being taken would change its sections
    // under the student.
    std::optional<proctor::SessionLock> session;
    // The lock is built inside the try block but must outlast it: the optional holds it until the
    // function returns, and so past the commit.
    try {
        session.emplace(options.output);
    } catch (const proctor::SessionInUse& e) {
        throw CommandError(std::string(kProgram) + " pack: " + e.what());
    }
    // Every section's data and index file are one change: a kill or a full
    // disk leaves all of them old or all new, never new data beside an old
    // index.
    proctor::ChangeSet change;
    // Names what is being written at the moment. It is declared outside the try block so that the
    // handler can put it in front of the failure's text.
    std::string path;
    try {
        for (const Output& o : outputs) {
            path = joinPath(options.output, std::string("SECTDAT.") + o.digit);
            // Only files are replaced in a test's folder: a pipe or a device
            // of that name is refused.
            proctor::outputTarget(path, proctor::OutputUse::InFolder);
            proctor::TextWriter data(path);
            data.writeBytes(o.data);
            change.add(data);
            path = joinPath(options.output, std::string("SECTIDX.") + o.digit);
            proctor::outputTarget(path, proctor::OutputUse::InFolder);
            proctor::TextWriter index(path);
            proctor::writeSectionIndex(index, o.index);
            change.add(index);
        }
        // The commit concerns all the files together, so from here a failure is reported against
        // the folder. It comes after the loop: a failure on any one section leaves the function
        // before anything is committed.
        path = options.output;
        change.commit();
    } catch (const proctor::Failure& failure) {
        throw CommandError(path + ": cannot write: " + failure.what());
    } catch (const proctor::OutputRefused& refused) {
        throw CommandError(refused.what());
    }
    return 0;
}

// Has two modes. With --test it judges a laid-out test directory and ends with a verdict line;
// otherwise it runs the same check on item sources as pack does, and writes nothing.
int runCheck(const Options& options, std::ostream& err) {
    Diagnostics diagnostics;
    if (!options.test.empty()) {
        if (!options.inputs.empty()) {
            throw CommandError("itembank check: --test DIR checks a laid-out test; give no "
                               "sources with it");
        }
        if (!fs::is_directory(options.test)) throw CommandError(options.test + ": no such directory");
        // Files are opened under the real path but named in messages by --shown-as when it is
        // given, for a caller whose user knows the test by another name than its directory.
        const std::string shown = options.shownAs.empty() ? options.test : options.shownAs;
        // A change left half made is finished first, as the programs do.
        proctor::recoverChanges(options.test);
        checkLaidOutTest(options.test, shown, diagnostics);
        // This mode prints the findings in full; --quiet and --verbose are not looked at here.
        diagnostics.print(err);
        int errors = 0;
        // Warnings do not count towards the verdict: a test with three warnings and no error is
        // still said to run, and the status is 0.
        for (const Diagnostic& d : diagnostics.list()) errors += d.warning ? 0 : 1;
        if (errors == 0) {
            err << shown << ": the test will run\n";
        } else {
            err << shown << ": the test will not run (" << errors
                << (errors == 1 ? " fault" : " faults") << " above)\n";
        }
        return errors == 0 ? 0 : 1;
    }
    // The parsed sections are not needed; the diagnostics are the whole result.
    loadAndCheck(options, diagnostics);
    report(diagnostics, options, err);
    return diagnostics.hasErrors() ? 1 : 0;
}

// completeSourceFolder does the work; this function checks the arguments and tells the user what
// was added and what was left out. Those two notes are information and leave the exit status at 0.
int runComplete(const Options& options, std::ostream& err) {
    if (options.inputs.size() != 1 || !fs::is_directory(options.inputs.front())) {
        throw CommandError("itembank complete: give one source folder");
    }
    Diagnostics diagnostics;
    const Completion completion =
        completeSourceFolder(options.inputs.front(), options.output, options.title, diagnostics);
    diagnostics.print(err);
    if (diagnostics.hasErrors()) return 1;
    const auto names = [](const std::vector<std::string>& list) {
        std::string joined;
        for (const std::string& name : list) joined += (joined.empty() ? "" : " ") + name;
        return joined;
    };
    const std::string& folder = options.inputs.front();
    if (!completion.lacking.empty()) {
        err << folder << " lacks " << names(completion.lacking)
            << ": made from the templates\n";
    }
    if (!completion.unused.empty()) {
        err << folder << ": " << names(completion.unused)
            << " not used: the results files are made fresh for each test\n";
    }
    return 0;
}

// Turns the empty path that stands for "no such file" into an empty optional, so that callers can
// test for the file or use value_or.
std::optional<std::string> findFile(const std::string& dir, const std::string& name) {
    std::string path = proctor::pathWithoutCase(dir, name);
    if (path.empty()) return std::nullopt;
    return path;
}

// A failure's text names the file it happened in; the message names it
// already, in front.
std::string withoutName(std::string text, const std::string& name) {
    // Takes out the first ": NAME" and leaves the rest: with the name "d/X", "cannot open: d/X"
    // becomes "cannot open". A text that does not hold the name comes back unchanged.
    const std::string named = ": " + name;
    if (const size_t at = text.find(named); at != std::string::npos) text.erase(at, named.size());
    return text;
}

// One section's files read back into a source text.
std::string unpackSection(const std::string& indexPath, const std::string& dataPath, char digit,
                          std::ostream& err) {
    proctor::SectionIndex index;
    try {
        proctor::TextReader reader(indexPath);
        index = proctor::readSectionIndex(reader);
    } catch (const proctor::Failure& failure) {
        // Input past the end gets its own wording, since for an index file it means that lines are
        // missing. Other failures keep their own text.
        if (failure.number() == proctor::err::kInputPastEnd) {
            throw CommandError(indexPath +
                               ": the file ends before its eighth line (error 62, input past end "
                               "of file)");
        }
        throw CommandError(indexPath + ": " + withoutName(failure.what(), indexPath));
    }
    // Checked before any item is read, so that a damaged count cannot drive the loop below past
    // the number of items a section may hold.
    if (index.itemCount > proctor::limits::kItems) {
        throw CommandError(indexPath + ":2: item count " + std::to_string(index.itemCount) +
                           " is more than 45");
    }
    std::vector<proctor::ItemRecord> items;
    // Read as the engine reads it: only what the items need, never the
    // whole file.
    std::unique_ptr<proctor::ByteReader> reader;
    // Opening has its own handler, because the later one words its failures as faults in the
    // phrase table. The reader is held by pointer so that it lives on after this block.
    try {
        reader = std::make_unique<proctor::ByteReader>(dataPath);
    } catch (const proctor::Failure& failure) {
        throw CommandError(dataPath + ": " + withoutName(failure.what(), dataPath));
    }
    try {
        proctor::FileByteSource source(*reader);
        // One budget is passed to the phrase table and then to each item, so what they use is
        // counted over the section as a whole and not item by item.
        proctor::SectionBudget budget;
        const std::vector<std::string> phrases = proctor::readPhraseTable(source, budget);
        for (int k = 1; k <= index.itemCount; ++k) {
            // The inner handler adds the item's number and throws a CommandError. The outer
            // handler catches only Failure, so the message passes it without being called a phrase
            // table fault.
            try {
                items.push_back(proctor::readItemRecord(source, phrases, budget));
            } catch (const proctor::Failure& failure) {
                throw CommandError(dataPath + ": item " + std::to_string(k) + ": " +
                                   failure.what());
            }
        }
        // Bytes left over are a warning, not an error: the items that the index counts have been
        // read in full.
        if (!reader->atEnd()) {
            err << dataPath << ": warning: bytes after item " << index.itemCount
                << " are not read\n";
        }
    } catch (const proctor::Failure& failure) {
        throw CommandError(dataPath + ": phrase table: " + failure.what());
    }
    // A file extension has one digit, so section 10 is stored under 0: '0' gives 10 and '7' gives
    // 7.
    const int section = digit == '0' ? 10 : digit - '0';
    try {
        // An item that has no form in the source text is refused with invalid_argument; the
        // handler below adds the name of the data file.
        return writeItemSource(section, index.title, items);
    } catch (const std::invalid_argument& e) {
        throw CommandError(dataPath + ": " + e.what());
    }
}

// Collects the sections to unpack, decides whether -o names a folder or a file, then reads and
// writes them one at a time.
int runUnpack(const Options& options, std::ostream& err) {
    if (options.inputs.size() != 1) throw CommandError("itembank unpack: give one directory");
    const std::string& dir = options.inputs.front();
    if (!fs::is_directory(dir)) throw CommandError(dir + ": not a directory");
    struct Found {
        char digit;
        std::string index, data;
    };
    std::vector<Found> found;
    // Goes by file digit, so section 10, stored under 0, is handled first.
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (options.section && proctor::sectionDigit(*options.section) != digit) continue;
        const auto index = findFile(dir, std::string("SECTIDX.") + digit);
        const auto data = findFile(dir, std::string("SECTDAT.") + digit);
        // Both files are needed. A digit with only one of them is passed over here; when it was
        // asked for with --section, the block below says which half is absent.
        if (index && data) found.push_back({digit, *index, *data});
    }
    if (found.empty() && options.section) {
        const char digit = proctor::sectionDigit(*options.section);
        const std::string index = std::string("SECTIDX.") + digit;
        const std::string data = std::string("SECTDAT.") + digit;
        const bool hasIndex = findFile(dir, index).has_value();
        const bool hasData = findFile(dir, data).has_value();
        // Exactly one of the two files is there: naming both tells the user more than saying that
        // the section was not found.
        if (hasIndex != hasData) {
            throw CommandError(dir + ": " + (hasIndex ? index : data) + " is there but not " +
                               (hasIndex ? data : index));
        }
        throw CommandError(dir + ": no " + index + " or " + data);
    }
    if (found.empty()) throw CommandError(dir + ": no SECTIDX.d and SECTDAT.d pair found");
    // With one section, -o is a file name unless a directory of that name already exists; with
    // several it must be a directory. So "-o out.items" for a single section writes that file,
    // while two sections would make a folder called out.items.
    const bool intoDirectory = found.size() > 1 || fs::is_directory(options.output);
    if (intoDirectory) makeDirectory(options.output);
    for (const Found& f : found) {
        const std::string text = unpackSection(f.index, f.data, f.digit, err);
        // Digit 0 is spelled out in the name: SECTIDX.0 becomes section10.items and SECTIDX.3
        // becomes section3.items.
        const std::string path =
            intoDirectory
                ? joinPath(options.output, std::string("section") +
                                               (f.digit == '0' ? "10" : std::string(1, f.digit)) +
                                               ".items")
                : options.output;
        if (intoDirectory) {
            writeFileInFolder(path, text);
        } else {
            writeDosFile(path, text);
        }
    }
    return 0;
}

// Converts and checks all the files in memory first. Folder and files are written only when no
// file has an error, so a refused run leaves the output as it was.
int runText(const Options& options, std::ostream& err) {
    Diagnostics diagnostics;
    struct Output {
        std::string name, source, bytes;
    };
    // Keyed by the DOS name: the programs open files without regard to case, so LOGO and
    // logo are one file to them.
    std::map<std::string, Output> outputs;
    for (const std::string& file : options.inputs) {
        std::string bytes;
        const std::string text = readWholeFile(file);
        const std::string name = fs::path(file).filename().string();
        // The check runs on the converted bytes, as the programs will read them, and only when the
        // conversion succeeded.
        if (dosTextFile(text, file, diagnostics, bytes)) {
            checkTextFile(name, readTextLines(bytes), file, diagnostics);
        }
        std::string dosName = name;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes from 128 up are where char is signed.
        for (char& c : dosName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The name as given is kept beside the key: the upper-case form finds clashes, the given
        // form names the file that is written.
        const auto [it, fresh] = outputs.emplace(dosName, Output{name, file, bytes});
        if (!fresh) {
            // Two folders that each hold LOGO need no remark, as the names are equal. For "logo"
            // after "LOGO" the message adds that the two are one DOS name.
            const std::string aside =
                it->second.name == name ? "" : " (one DOS name with " + it->second.name + ")";
            diagnostics.error(file, 0,
                              "writes " + name + aside + " as " + it->second.source + " does");
        }
    }
    // Results files are measured against the PARMS.TXT given with them, or
    // else the one beside them.
    const auto givenParms = outputs.find("PARMS.TXT");
    for (const auto& [dosName, output] : outputs) {
        if (!isResultsFile(dosName)) continue;
        // With neither a PARMS.TXT among the inputs nor one beside the results file, the path
        // stays empty and the file is not measured.
        const std::string parms = givenParms != outputs.end()
                                      ? givenParms->second.source
                                      : findFile(directoryOf(output.source), "PARMS.TXT")
                                            .value_or("");
        TestCounts counts;
        Diagnostics ignored;
        // Counts that cannot be read leave nothing to measure against. What is wrong with that
        // PARMS.TXT goes into `ignored`, so it is not reported once for each results file.
        if (!parms.empty() && readTestCounts(parms, counts, ignored)) {
            checkResultsFit(output.source, counts, parms, diagnostics);
        }
    }
    diagnostics.print(err);
    if (diagnostics.hasErrors()) return 1;
    makeDirectory(options.output);
    for (const auto& [dosName, output] : outputs) {
        writeFileInFolder(joinPath(options.output, output.name), output.bytes);
    }
    return 0;
}

// A whole number from `first` to `last` given for `option`, or a refusal.
long long numberOption(const std::string& text, const char* option, long long first, long long last,
                       const char* range) {
    // `used` is how many characters stoll took. Comparing it with the length refuses trailing
    // text: "12x" uses 2 of 3 characters.
    size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(text, &used);
    } catch (const std::exception&) {
        // Text with no number in it and a number too large for long long both end here; 0 never
        // equals the length of a text that is not empty, and empty text is refused separately
        // below.
        used = 0;
    }
    // `range` is only the wording of the refusal; the bounds tested are `first` and `last`, so a
    // caller that changes one must change the other.
    if (text.empty() || used != text.size() || n < first || n > last) {
        throw CommandError(std::string("itembank import: ") + option + " \"" + text + "\" is not " +
                           range);
    }
    return n;
}

// The check's messages name the written sources; the teacher knows the
// items by where they came from.
Diagnostic namedByOrigin(Diagnostic d, const std::vector<SectionSource>& sections,
                         const ImportedTest& test) {
    // Sections and origins run parallel: origins[k] lists, item by item, where the items of
    // sections[k] came from. A section without origins is passed over, which also keeps size() - 1
    // below from wrapping around.
    for (size_t k = 0; k < sections.size() && k < test.origins.size(); ++k) {
        if (sections[k].file != d.file || test.origins[k].empty()) continue;
        size_t item = 0;
        for (size_t j = 0; j < sections[k].items.size(); ++j) {
            if (sections[k].items[j].line <= d.line) item = j;
        }
        // The min keeps the index inside the list should the source hold more items than there are
        // origins.
        d.file = test.origins[k][std::min(item, test.origins[k].size() - 1)];
        // The line was counted in the written source and means nothing in the teacher's own file.
        d.line = 0;
        break;
    }
    // A message that matches no section comes back with its file unchanged; runImport takes the
    // unchanged name as a sign that no item is to blame.
    return d;
}

// import and export: the readers and writers of other formats, with the
// source folder and the checks in between.
int runImport(const Options& options, std::ostream& err) {
    // Checks the option values first, before any input is read, then imports. The written sources
    // are checked as pack would check them, and the import is repeated without the items that
    // failed. Options that were not given leave the request's defaults alone.
    ImportRequest request;
    request.inputs = options.inputs;
    request.output = options.output;
    request.title = options.title;
    request.split = options.split;
    request.verbose = options.verbose;
    if (!options.sectionBy.empty() && options.sectionBy != "category") {
        throw CommandError("itembank import: --section-by \"" + options.sectionBy +
                           "\" is not category");
    }
    request.byCategory = options.sectionBy == "category";
    if (!options.perSection.empty()) {
        request.perSection = static_cast<int>(
            numberOption(options.perSection, "--per-section", 1, proctor::limits::kItems, "1-45"));
    }
    if (!options.encoding.empty() && !knownEncoding(options.encoding)) {
        throw CommandError("itembank import: --encoding \"" + options.encoding +
                           "\" is not an encoding iconv knows (iconv -l lists them)");
    }
    request.encoding = options.encoding;
    if (!options.topicLevel.empty()) {
        size_t used = 0;
        int n = 0;
        try {
            n = std::stoi(options.topicLevel, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // Empty text was ruled out above, so a failed conversion, which leaves `used` at 0, is
        // always refused here. The same comparison turns away "2x".
        if (used != options.topicLevel.size() || n < 1 || n > 99) {
            throw CommandError("itembank import: --topic-level \"" + options.topicLevel +
                               "\" is not a number of path parts (1 or more)");
        }
        request.topicLevel = n;
    }
    if (!options.draw.empty()) {
        request.draw = static_cast<int>(
            numberOption(options.draw, "--draw", 1, proctor::limits::kItems, "1-45"));
    }
    if (!options.seed.empty()) {
        // A seed has no effect without a draw, so giving one alone is refused rather than ignored.
        if (options.draw.empty()) throw CommandError("itembank import: --seed goes with --draw N");
        // The upper bound is the largest uint32_t, so the cast loses nothing.
        request.seed = static_cast<uint32_t>(
            numberOption(options.seed, "--seed", 0, 4294967295LL, "a number 0-4294967295"));
    }
    // An item the check finds cannot be shown is skipped, and the bank
    // imported again without it: a few attempts at most, each finding
    // fewer.
    constexpr int kAttempts = 3;
    // The loop has no end condition of its own: it ends by a return, at the latest when attempt
    // equals kAttempts.
    for (int attempt = 1;; ++attempt) {
        // Messages of an attempt are held back and printed only if it is the last one; otherwise
        // the user would read about sources that have since been removed.
        std::ostringstream held;
        ImportOutcome outcome = importQuestions(request, held);
        if (outcome.tests.empty()) {
            err << held.str();
            return 1;
        }
        // The written sources as pack will see them: what does not fit the
        // screen is reported by the item it came from.
        Diagnostics found;
        // From an item's origin to the first error found for it. emplace ignores later errors, so
        // one reason is given for each item.
        std::map<std::string, std::string> unshowable;
        for (const ImportedTest& test : outcome.tests) {
            // A fresh Options with only the sources and PARMS.TXT of this test: the user's options
            // belong to the import, not to the check.
            Options check;
            check.inputs = test.itemFiles;
            check.parms = test.parms;
            Diagnostics diagnostics;
            const std::vector<SectionSource> sections = loadAndCheck(check, diagnostics);
            for (const Diagnostic& d : diagnostics.list()) {
                const Diagnostic named = namedByOrigin(d, sections, test);
                // Only errors lead to an item being left out, and only those traced to an item,
                // which shows as a changed file name. Dropping items would not cure an error in
                // anything else.
                if (!d.warning && named.file != d.file) unshowable.emplace(named.file, d.message);
                found.add(named);
            }
        }
        // Nothing is left to skip, or the attempts are used up. In the second case the remaining
        // errors are printed with the report, the sources stay written, and the status is still 0.
        if (unshowable.empty() || attempt == kAttempts) {
            for (const Diagnostic& d : found.list()) outcome.layoutMessages.add(d);
            err << held.str();
            printImportReport(outcome, options.verbose, err);
            return 0;
        }
        // What this attempt wrote is removed before the next one writes its own tests.
        removeImportedTests(outcome);
        // The set grows from one attempt to the next, so an item left out once stays out.
        request.unshowable.insert(unshowable.begin(), unshowable.end());
        // The next attempt starts from the seed this one used, also when no --seed was given, so
        // that leaving out an item does not begin an unrelated draw.
        if (request.draw > 0) request.seed = outcome.seed;
    }
}

int runExport(const Options& options, std::ostream& err) {
    // A missing --format is an empty string and is refused here as well, so the option is
    // compulsory.
    if (options.format != "gift" && options.format != "qti") {
        throw CommandError("itembank export: --format gift or --format qti is needed");
    }
    return exportQuestions(options.inputs, options.format, options.output, err);
}

// The order here is the order in the help. The names are what the first word of the command line
// is compared with, and a usage text that runs over several lines carries its own line breaks and
// indentation.
const Command kCommands[] = {
    {"pack", "pack SOURCE... -o DIR [--parms FILE] [--data DIR] [--verbose|--quiet]",
     "check item sources, then write their SECTIDX.d and SECTDAT.d into DIR", true, runPack},
    {"unpack", "unpack DIR -o OUT [--section N]",
     "turn the SECTIDX.d/SECTDAT.d pairs of DIR back into item sources", true, runUnpack},
    {"check", "check SOURCE... [--parms FILE] [--data DIR] [--verbose|--quiet] | check --test DIR",
     "report every item that would not show as written; with --test, whether a laid-out "
     "test will run, file by file",
     false, runCheck},
    {"complete", "complete SRCDIR -o OUT [--title TEXT]",
     "write into OUT every file a test needs that SRCDIR lacks, fresh results files and its "
     "PARMS.TXT",
     true,
     runComplete},
    {"text", "text FILE... -o DIR",
     "convert UTF-8 text files to DOS files (code page 437, CR LF) in DIR", true, runText},
    {"import",
     "import FILE... -o SRCDIR [--per-section N] [--section-by category] [--title TEXT]\n"
     "         [--split | --draw N [--seed S]] [--verbose]\n"
     "         [--encoding NAME] [--topic-level N]",
     "turn GIFT, Aiken or QTI 2.1/3.0 questions into a source folder", true, runImport},
    {"export", "export SOURCE... --format gift|qti -o OUT",
     "write item sources as a GIFT file or a QTI 3.0 package (.zip)", true, runExport},
};

void printHelp(std::ostream& out) {
    out << "usage: " << kProgram << " COMMAND ARGS...\n\n"
        << "Builds the section files of a test from readable item sources, and back.\n\n"
        << "commands:\n";
    // The commands come from the table, so a new row shows up by itself. The options below are
    // written out by hand and have to be kept in step with parseOptions.
    for (const Command& c : kCommands) {
        out << "  " << c.usage << "\n      " << c.summary << "\n";
    }
    out << "\noptions:\n"
        << "  -o, --output PATH  the directory (or, for unpack of one section, the file) to write\n"
        << "  --parms FILE       a PARMS.TXT whose category count bounds the categories (else 45)\n"
        << "  --data DIR         where FP. files and TSTSHLL.1 are looked for after the\n"
        << "                     source's own directory\n"
        << "  --section N        unpack only section N (1-10)\n"
        << "  --per-section N    import: items a section (default 45)\n"
        << "  --section-by category  import: one section per category\n"
        << "  --split            import: a bank too large for one test (10 sections) as\n"
        << "                     several source folders, SRCDIR-1, SRCDIR-2, ...\n"
        << "  --draw N           import: N items drawn from each section, shared among its\n"
        << "                     topics in proportion\n"
        << "  --seed S           import: the draw's seed; the same seed draws the same items\n"
        << "  --verbose          every warning, none counted together\n"
        << "  --quiet            pack, check: errors only\n"
        << "  --title TEXT       import, complete: the package title\n"
        << "  --test DIR         check: the laid-out test in DIR (its DOS files)\n"
        << "  --shown-as NAME    check --test: the name the test's files go by in messages\n"
        << "  --encoding NAME    import: the encoding of GIFT and Aiken files (default UTF-8,\n"
        << "                     else Windows-1252); any that iconv knows\n"
        << "  --topic-level N    import: topics keep the last N parts of category paths\n"
        << "  --format gift|qti  export: the format to write\n"
        << "  -h, --help         show this help\n"
        << "  --version          show the version\n\n"
        << "Errors are printed as FILE:LINE: MESSAGE; the exit status is 1 on any error.\n"
        << "The source format is described in itembank(1) and, in full, in FORMAT.md among\n"
        << "the installed documents (share/doc/proctor/ under the installation prefix).\n";
}

// Parses the words after the command name.
Options parseOptions(const Command& command, const std::vector<std::string>& args) {
    Options options;
    bool optionsEnded = false;
    // args[0] is the command's name, so reading starts at 1. An option given twice keeps its last
    // value, while inputs add up in the order given.
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" and an empty word count as inputs, and after "--" so does each word that
        // follows, which allows file names that begin with a dash.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            continue;
        }
        // Flags are compared whole, before any "=" is looked for. They take no value, so
        // "--quiet=1" ends as an unknown option.
        if (arg == "--split" || arg == "--verbose" || arg == "--quiet") {
            bool& flag = arg == "--split"     ? options.split
                         : arg == "--verbose" ? options.verbose
                                              : options.quiet;
            flag = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // Only long options can carry a value after "=", and the first "=" divides: "--title=a=b"
        // sets the title to "a=b". "-o=DIR" is not split and is refused.
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        std::string* target = nullptr;
        // Holds the text of --section for a moment, since the option is stored as a number. Its
        // address also tells the check further down which option was given.
        std::string sectionText;
        if (arg == "-o" || arg == "--output")
            target = &options.output;
        else if (arg == "--parms")
            target = &options.parms;
        else if (arg == "--data")
            target = &options.data;
        else if (arg == "--section")
            target = &sectionText;
        else if (arg == "--format")
            target = &options.format;
        else if (arg == "--section-by")
            target = &options.sectionBy;
        else if (arg == "--per-section")
            target = &options.perSection;
        else if (arg == "--title")
            target = &options.title;
        else if (arg == "--draw")
            target = &options.draw;
        else if (arg == "--seed")
            target = &options.seed;
        else if (arg == "--test")
            target = &options.test;
        else if (arg == "--shown-as")
            target = &options.shownAs;
        else if (arg == "--encoding")
            target = &options.encoding;
        else if (arg == "--topic-level")
            target = &options.topicLevel;
        if (target == nullptr) {
            throw CommandError(std::string(kProgram) + " " + command.name + ": unknown option " +
                               arg);
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                throw CommandError(std::string(kProgram) + " " + command.name + ": " + arg +
                                   " needs a value");
            }
            // The next word is the value whatever it looks like, even with a leading dash; raising
            // i keeps it from being read again as an input or an option.
            value = args[++i];
        }
        *target = value;
        if (target == &sectionText) {
            int n = 0;
            try {
                size_t used = 0;
                n = std::stoi(value, &used);
                // Trailing text and numbers out of range are thrown as the same kind of exception
                // stoi uses, so one handler words each refusal.
                if (used != value.size() || n < 1 || n > 10) throw std::invalid_argument(value);
            } catch (const std::exception&) {
                throw CommandError(std::string(kProgram) + " " + command.name + ": --section \"" +
                                   value + "\" is not a section number (1-10)");
            }
            options.section = n;
        }
    }
    return options;
}

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Without any words the help goes to the error stream with status 1; help that was asked for
    // goes to the output with status 0.
    if (args.empty()) {
        printHelp(err);
        return 1;
    }
    if (args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
        printHelp(out);
        return 0;
    }
    if (args[0] == "--version") {
        out << kProgram << " " << PROCTOR_VERSION << "\n";
        return 0;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands) {
        if (args[0] == c.name) command = &c;
    }
    if (command == nullptr) {
        err << kProgram << ": unknown command \"" << args[0] << "\" (see " << kProgram
            << " --help)\n";
        return 1;
    }
    try {
        const Options options = parseOptions(*command, args);
        // Comes before the tests for inputs and -o, so that "itembank pack --help" works by
        // itself. An unknown option is still refused first, while parsing.
        if (options.help) {
            out << "usage: " << kProgram << " " << command->usage << "\n"
                << command->summary << "\n";
            return 0;
        }
        // --test names its directory itself, so with it the list of inputs may be empty.
        if (options.inputs.empty() && options.test.empty()) {
            throw CommandError(std::string(kProgram) + " " + command->name +
                               ": nothing to read (usage: " + kProgram + " " + command->usage +
                               ")");
        }
        // Tested here once, so the commands that write can count on a non-empty output path.
        if (command->needsOutput && options.output.empty()) {
            throw CommandError(std::string(kProgram) + " " + command->name +
                               ": -o is needed (usage: " + kProgram + " " + command->usage + ")");
        }
        // The commands throw for faults that end them and return 1 for faults they have already
        // reported; either way the status is 1, and the handler below prints only what was thrown.
        return command->run(options, err);
    } catch (const std::runtime_error& e) {
        // CommandError and unreadable files: the message names the file or
        // the command.
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int runItembank(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Messages quote source lines, names and arguments: whatever bytes they
    // hold reach the terminal as visible escapes.
    proctor::PrintableLines printableOut(out);
    proctor::PrintableLines printableErr(err);
    // The streams hold pointers to the filters above and must not outlive them. Locals are
    // destroyed in reverse order, so declaring the filters first ensures this.
    std::ostream safeOut(&printableOut);
    std::ostream safeErr(&printableErr);
    return runCommandLine(args, safeOut, safeErr);
}

}  // namespace itembank
