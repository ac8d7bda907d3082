// SPDX-License-Identifier: MIT
#include "tools/itembank/commands/command.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "common/section_digit.h"
#include "console/files.h"
#include "tools/itembank/shared/cp437_text.h"
#include "tools/itembank/shared/whole_file.h"
#include "tools/itembank/source/item_check.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

// Reads and checks item sources for the commands, and holds the option and path helpers they
// share. loadAndCheck takes its bounds from a PARMS.TXT if one is given, then parses each source,
// gathers the directories and shell lines that belong to it, and checks it. Faults in the text are
// collected in the caller's Diagnostics instead of stopping the run, so sections come back even
// when they have errors, and the caller must ask the Diagnostics before using them. report prints
// the same list as --quiet and --verbose ask.
constexpr const char* kShellFile = "TSTSHLL.1";

struct ParmsCounts {
    int sections = 0;
    int categories = 0;
};

// The two counts of a PARMS.TXT, UTF-8 or DOS: line 4 and line 7 + S.
ParmsCounts readParmsCounts(const std::string& path, Diagnostics& diagnostics) {
    const std::vector<std::string> lines = readTextLines(readWholeFile(path));
    // Line numbers count from 1. A fault is recorded and gives -1, so that 0 stays a valid count.
    const auto count = [&](size_t lineNumber, int most, const char* what) -> int {
        if (lineNumber > lines.size()) {
            diagnostics.error(path, static_cast<int>(lineNumber), std::string("no ") + what);
            return -1;
        }
        const std::string& line = lines[lineNumber - 1];
        size_t i = line.find_first_not_of(' ');
        int value = 0;
        bool digits = false;
        // Reading stops at the first character that is no digit, so " 12 x" gives 12, while "-3"
        // or an empty line has no digits and is refused.
        for (; i != std::string::npos && i < line.size() &&
               std::isdigit(static_cast<unsigned char>(line[i]));
             ++i) {
            // The cap is applied at each digit: the largest value before it is 100000 * 10 + 9, so
            // a long run of digits cannot overflow the int and still ends above the limit.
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
    std::vector<std::string> lines;
    const std::string beside = joinPath(sourceDir, kShellFile);
    // A shell beside the source wins over the one in --data; with neither, the result is empty.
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
        // This copy does not go through toCp437 as the one beside the source does.
        lines = readTextLines(readWholeFile(joinPath(options.data, kShellFile)));
    }
    return lines;
}

}  // namespace

std::vector<SectionSource> loadAndCheck(const Options& options, Diagnostics& diagnostics) {
    CheckOptions base;
    if (!options.parms.empty()) {
        const ParmsCounts counts = readParmsCounts(options.parms, diagnostics);
        if (counts.categories >= 0) {
            base.categoryCount = counts.categories;
            base.categoryCountFrom = options.parms;
        }
        // A count of 0 leaves the section bound as it was, whereas a category count of 0 is taken
        // above.
        if (counts.sections > 0) base.sectionCount = counts.sections;
    }
    std::vector<SectionSource> sections;
    std::map<char, std::string> digits;  // file digit -> source that writes it
    for (const std::string& file : options.inputs) {
        SectionSource section = parseItemSource(file, readWholeFile(file), diagnostics);
        // Each source starts from a new copy, so the directories added for one are not searched
        // for the next.
        CheckOptions checkOptions = base;
        checkOptions.materialDirs.push_back(directoryOf(file));
        if (!options.data.empty()) checkOptions.materialDirs.push_back(options.data);
        checkOptions.shellLines = findShell(directoryOf(file), options);
        checkSection(section, checkOptions, diagnostics);
        if (section.section > 0) {
            const char digit = proctor::sectionDigit(section.section);
            // emplace keeps the first entry, so a third source with the same digit is also
            // reported against the first one.
            const auto [it, fresh] = digits.emplace(digit, file);
            if (!fresh) {
                diagnostics.error(file, section.sectionLine,
                                  std::string("section ") + std::to_string(section.section) +
                                      " writes SECTIDX." + digit + " as " + it->second + " does");
            }
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

void addInputs(proctor_cli::CommandLine& line, CLI::App& app, Options& options,
               const std::string& name, const std::string& description) {
    line.addWords(app, name, options.inputs, description);
}

void addOutput(CLI::App& app, Options& options, const std::string& description) {
    proctor_cli::addValue(app, "-o,--output", options.output, "PATH", description);
}

// The options are bound by reference and filled at parsing, so `options` must outlive the parse.
void addSourceChecks(CLI::App& app, Options& options) {
    proctor_cli::addValue(app, "--parms", options.parms, "FILE",
                          "a PARMS.TXT whose category count bounds the categories (else 45)");
    proctor_cli::addValue(app, "--data", options.data, "DIR",
                          "where FP. files and TSTSHLL.1 are looked for after the source's own "
                          "directory");
    app.add_flag("--verbose", options.verbose, "every warning, none counted together");
    app.add_flag("--quiet", options.quiet, "errors only");
}

std::string joinPath(const std::string& dir, const std::string& name) {
    // An absolute `name` replaces `dir` altogether, as fs::path joins them.
    return (fs::path(dir) / name).string();
}

std::string directoryOf(const std::string& file) {
    const fs::path parent = fs::path(file).parent_path();
    // A bare "s.items" has no parent path; "." makes the current directory explicit.
    return parent.empty() ? "." : parent.string();
}

void makeDirectory(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A directory that already exists passes; the second test also refuses a path that gave no
    // error code but is no directory.
    if (ec || !fs::is_directory(dir)) {
        throw CommandError(dir + ": cannot make the directory: " + ec.message());
    }
}

std::optional<std::string> findFile(const std::string& dir, const std::string& name) {
    std::string path = proctor::pathWithoutCase(dir, name);
    if (path.empty()) return std::nullopt;
    return path;
}

void report(const Diagnostics& diagnostics, const Options& options, std::ostream& err) {
    // --quiet is asked first, so it wins when --verbose is given as well.
    if (!options.quiet) {
        diagnostics.printCounted(err, options.verbose);
        return;
    }
    for (const Diagnostic& d : diagnostics.list()) {
        if (!d.warning) err << formatDiagnostic(d) << "\n";
    }
}

}  // namespace itembank
