// SPDX-License-Identifier: MIT
#include <filesystem>
#include <map>
#include <sstream>

#include "common/section_format.h"
#include "tools/itembank/commands/command.h"
#include "tools/itembank/commands/import_commands.h"
#include "tools/itembank/exchange/input_encoding.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

// A whole number from `first` to `last` given for `option`, or a refusal.
long long numberOption(const std::string& text, const char* option, long long first, long long last,
                       const char* range) {
    // Stays 0 when nothing can be parsed, which the length test below turns into a refusal.
    size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoll stops at the first character that is no digit: "12x" gives 12 with used at 1 less than
    // the size, and is refused. Text out of range for long long throws and ends in the same
    // refusal.
    if (text.empty() || used != text.size() || n < first || n > last) {
        throw UsageError(std::string(option) + " \"" + text + "\" is not " + range);
    }
    return n;
}

// The check's messages name the written sources; the teacher knows the
// items by where they came from.
Diagnostic namedByOrigin(Diagnostic d, const std::vector<SectionSource>& sections,
                         const ImportedTest& test) {
    // sections and test.origins run in parallel, one entry for each written file; the inner list
    // holds the origins of that file's items in order.
    for (size_t k = 0; k < sections.size() && k < test.origins.size(); ++k) {
        if (sections[k].file != d.file || test.origins[k].empty()) continue;
        size_t item = 0;
        for (size_t j = 0; j < sections[k].items.size(); ++j) {
            if (sections[k].items[j].line <= d.line) item = j;
        }
        // The min keeps the index inside the origins when the check counted more items than were
        // written; the list is not empty, as tested above.
        d.file = test.origins[k][std::min(item, test.origins[k].size() - 1)];
        // The line number belonged to the written file and would mislead beside an origin.
        d.line = 0;
        break;
    }
    return d;
}

// import and export: the readers and writers of other formats, with the
// source folder and the checks in between.
int runImport(const Options& options, std::ostream& err) {
    ImportRequest request;
    request.inputs = options.inputs;
    request.output = options.output;
    request.title = options.title;
    request.split = options.split;
    request.verbose = options.verbose;
    // Checked before any input is read, like the other options here, so a usage error leaves no
    // files behind.
    if (!options.sectionBy.empty() && options.sectionBy != "category") {
        throw UsageError("--section-by \"" + options.sectionBy + "\" is not category");
    }
    request.byCategory = options.sectionBy == "category";
    // An empty string means that the option was not given, and the request keeps its own default.
    if (!options.perSection.empty()) {
        request.perSection = static_cast<int>(
            numberOption(options.perSection, "--per-section", 1, proctor::limits::kItems, "1-45"));
    }
    if (!options.encoding.empty() && !knownEncoding(options.encoding)) {
        throw UsageError("--encoding \"" + options.encoding +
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
        if (used != options.topicLevel.size() || n < 1 || n > 99) {
            throw UsageError("--topic-level \"" + options.topicLevel +
                             "\" is not a number of path parts (1 or more)");
        }
        request.topicLevel = n;
    }
    if (!options.draw.empty()) {
        request.draw = static_cast<int>(
            numberOption(options.draw, "--draw", 1, proctor::limits::kItems, "1-45"));
    }
    if (!options.seed.empty()) {
        // A seed has no effect unless items are drawn, so giving it alone is refused and not
        // silently ignored.
        if (options.draw.empty()) throw UsageError("--seed goes with --draw N");
        // The upper bound is the largest uint32_t, so the cast cannot change the value: 4294967296
        // is refused where it would otherwise wrap to 0.
        request.seed = static_cast<uint32_t>(
            numberOption(options.seed, "--seed", 0, 4294967295LL, "a number 0-4294967295"));
    }
    // An item the check finds cannot be shown is skipped, and the bank
    // imported again without it: a few attempts at most, each finding
    // fewer.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        // Holds back the attempt's messages. Only the attempt that ends the loop prints them, so
        // inputs read again on a retry are not reported twice.
        std::ostringstream held;
        ImportOutcome outcome = importQuestions(request, held);
        // No tests means that nothing could be imported or that the import was refused; the reason
        // is already in the held text.
        if (outcome.tests.empty()) {
            err << held.str();
            return 1;
        }
        // The written sources as pack will see them: what does not fit the
        // screen is reported by the item it came from.
        Diagnostics found;
        std::map<std::string, std::string> unshowable;
        for (const ImportedTest& test : outcome.tests) {
            // Checks each written test on its own, with its own PARMS.TXT, since a split bank
            // makes several.
            Options check;
            check.inputs = test.itemFiles;
            check.parms = test.parms;
            Diagnostics diagnostics;
            const std::vector<SectionSource> sections = loadAndCheck(check, diagnostics);
            for (const Diagnostic& d : diagnostics.list()) {
                const Diagnostic named = namedByOrigin(d, sections, test);
                // A changed file name shows that the message was traced to an item. Errors that
                // belong to no item cannot be cured by skipping one, and warnings do not cost an
                // item its place. emplace keeps the first message for an origin.
                if (!d.warning && named.file != d.file) unshowable.emplace(named.file, d.message);
                found.add(named);
            }
        }
        // The last attempt ends here even if items still do not fit; their messages then stay in
        // the report.
        if (unshowable.empty() || attempt == kAttempts) {
            for (const Diagnostic& d : found.list()) outcome.layoutMessages.add(d);
            err << held.str();
            printImportReport(outcome, options.verbose, err);
            return 0;
        }
        // The next attempt writes its folders anew. A split bank may need fewer of them after the
        // skips, and a leftover SRCDIR-3 would look like part of the result.
        removeImportedTests(outcome);
        // Adds to what earlier attempts found. Replacing it would bring the items skipped before
        // back in, because the inputs are read again from the start.
        request.unshowable.insert(unshowable.begin(), unshowable.end());
        // Without --seed the first attempt picked one at random. Keeping it makes the retry draw
        // with the same seed.
        if (request.draw > 0) request.seed = outcome.seed;
    }
}

}  // namespace

// Numeric options are bound as text, so that runImport can tell a missing one from a given one and
// word the refusal itself.
Command importCommand(proctor_cli::CommandLine& line, Options& options) {
    CLI::App* app = line.command(
        "import",
        "usage: itembank import FILE... -o SRCDIR [--per-section N] [--section-by category]\n"
        "                       [--title TEXT] [--split | --draw N [--seed S]] [--verbose]\n"
        "                       [--encoding NAME] [--topic-level N]\n",
        "turn GIFT, Aiken or QTI 2.1/3.0 questions into a source folder");
    addInputs(line, *app, options, "FILE", "the question files (GIFT, Aiken, QTI)");
    addOutput(*app, options, "the source folder to write");
    proctor_cli::addValue(*app, "--per-section", options.perSection, "N",
                          "items a section (default 45)");
    proctor_cli::addValue(*app, "--section-by", options.sectionBy, "category",
                          "one section per category");
    proctor_cli::addValue(*app, "--title", options.title, "TEXT", "the package title");
    app->add_flag("--split", options.split,
                  "a bank too large for one test (10 sections) as several source folders, "
                  "SRCDIR-1, SRCDIR-2, ...");
    proctor_cli::addValue(*app, "--draw", options.draw, "N",
                          "N items drawn from each section, shared among its topics in "
                          "proportion");
    proctor_cli::addValue(*app, "--seed", options.seed, "S",
                          "the draw's seed; the same seed draws the same items");
    app->add_flag("--verbose", options.verbose, "every warning, none counted together");
    proctor_cli::addValue(*app, "--encoding", options.encoding, "NAME",
                          "the encoding of GIFT and Aiken files (default UTF-8, else "
                          "Windows-1252); any that iconv knows");
    proctor_cli::addValue(*app, "--topic-level", options.topicLevel, "N",
                          "topics keep the last N parts of category paths");
    return {app, runImport, true};
}

}  // namespace itembank
