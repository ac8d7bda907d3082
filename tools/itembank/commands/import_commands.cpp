// SPDX-License-Identifier: MIT
#include "tools/itembank/commands/import_commands.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/item_bank.h"
#include "tools/itembank/exchange/category_paths.h"
#include "tools/itembank/exchange/import_folder.h"
#include "tools/itembank/exchange/input_encoding.h"
#include "tools/itembank/exchange/input_format.h"
#include "tools/itembank/exchange/item_fit.h"
#include "tools/itembank/exchange/section_plan.h"
#include "tools/itembank/formats/aiken/aiken_reader.h"
#include "tools/itembank/formats/gift/gift_reader.h"
#include "tools/itembank/formats/gift/gift_writer.h"
#include "tools/itembank/formats/moodle_xml/moodle_xml_reader.h"
#include "tools/itembank/formats/qti/qti_reader.h"
#include "tools/itembank/formats/qti/qti_writer.h"
#include "tools/itembank/shared/cp437_text.h"
#include "tools/itembank/shared/import_bounds.h"
#include "tools/itembank/shared/whole_file.h"
#include "tools/itembank/source/item_readability.h"
#include "tools/itembank/source/source_reader.h"

namespace itembank {

namespace {

namespace fs = std::filesystem;

// Turns question files of several formats into source folders, and item sources back into GIFT or
// QTI. An import gathers every input in one ImportLog, drops the items that cannot be shown, names
// topics, groups and perhaps draws items, cuts them into sections and tests, and writes one folder
// a test. ImportOutcome carries the folders, messages and summary to the caller, which may remove
// the folders and import again with more items marked unshowable. printImportReport prints the
// outcome; on refusals and empty imports importQuestions calls it itself.
std::string lowerExtension(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// A test's own item sources (a folder of them, or .items files) come in
// with the questions of other formats, their topics and material by name.
void readItemSources(const std::string& source, ImportLog& log) {
    Diagnostics diagnostics;
    ImportLog sources = readTestSources({source}, diagnostics);
    // Thrown before the shared log is touched, so a faulty source adds none of its items.
    if (diagnostics.hasErrors()) {
        std::ostringstream faults;
        diagnostics.print(faults);
        throw std::runtime_error(faults.str() + source + ": not imported (the faults above)");
    }
    // The first input that has a title names the bank.
    if (log.title.empty()) log.title = sources.title;
    for (ImportedItem& item : sources.items) log.items.push_back(std::move(item));
    for (ImportedMaterial& material : sources.materials) {
        log.materials.push_back(std::move(material));
    }
}

// A folder of a test's own sources holds .items files; any other folder is
// read as a package (a QTI or cartridge export unzipped).
bool isItemSourceFolder(const std::string& dir) {
    // With the error code, a folder that cannot be opened gives an empty loop and the answer
    // false. Only the folder's own entries are looked at, not its subfolders.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec) && lowerExtension(entry.path().string()) == ".items") {
            return true;
        }
    }
    return false;
}

// Reads one input; returns the format it was read as.
std::string readInput(const std::string& file, const std::string& encoding, ImportLog& log) {
    const bool folder = fs::is_directory(file);
    // Tested first, because a test's own sources have their own reader and need no format
    // detection.
    if (lowerExtension(file) == ".items" || (folder && isItemSourceFolder(file))) {
        readItemSources(file, log);
        return "item sources";
    }
    // A folder has no first bytes to read, so detection gets an empty head for it.
    const InputFormat format = detectInputFormat(file, folder, folder ? "" : readHead(file));
    if (format == InputFormat::Qti) return readQti(file, log);  // XML declares its own encoding
    const std::string text = decodeInput(file, readImportFile(file), encoding, log);
    if (format == InputFormat::MoodleXml) {
        readMoodleXml(file, text, log);
        return "Moodle XML";
    }
    // Plain text is ambiguous between Aiken and GIFT, so its content decides. What is left over is
    // read as GIFT.
    if (format == InputFormat::Aiken || (format == InputFormat::Text && looksLikeAiken(text))) {
        readAiken(file, text, log);
        return "Aiken";
    }
    readGift(file, text, log);
    return "GIFT";
}

std::string counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "origin: warning: what" as the reports count them.
Diagnostic readerWarning(const std::string& line) {
    const std::string mark = ": warning: ";
    const size_t at = line.find(mark);
    // A warning about the whole import has no origin in front; 9 is the length of "warning: ".
    if (line.starts_with("warning: ")) return {"", 0, line.substr(9), true, {}};
    if (at == std::string::npos) return {line, 0, "", true, {}};
    // For example, "a.gift:3: warning: no key" becomes origin "a.gift:3" and message "no key".
    return {line.substr(0, at), 0, line.substr(at + mark.size()), true, {}};
}

// What a skip is counted under: its reason without the details in brackets.
std::string skipReason(const std::string& skip) {
    const std::string mark = ": skipped: ";
    const size_t at = skip.find(mark);
    // "q1: skipped: too long (80 lines)" is counted under "too long", so items that differ only in
    // the bracketed details fall together.
    std::string why = at == std::string::npos ? skip : skip.substr(at + mark.size());
    if (const size_t bracket = why.find(" ("); bracket != std::string::npos) why.resize(bracket);
    return why;
}

// Counts the distinct topics among the given items; an item without a category adds none.
size_t topicCount(const ImportLog& log, const std::vector<size_t>& items) {
    std::vector<std::string> names;
    for (size_t i : items) {
        const std::string& name = log.items[i].category;
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names.size();
}

// Lets a number be appended to the name: "bank/" must give "bank-1" and not "bank/-1". A lone "/"
// is kept.
std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

void removeWritten(const std::vector<ImportedTest>& tests) {
    // The error code keeps a failed removal from throwing, so the remaining folders are still
    // tried.
    std::error_code ec;
    for (const ImportedTest& test : tests) fs::remove_all(test.dir, ec);
}

// Matches by origin, the same text that the written folder reported for the item and that the
// caller's check handed back. Each dropped item is logged as a skip with the check's message as
// its reason.
void skipUnshowable(ImportLog& log, const std::map<std::string, std::string>& unshowable) {
    if (unshowable.empty()) return;
    std::vector<ImportedItem> kept;
    for (ImportedItem& item : log.items) {
        if (const auto at = unshowable.find(item.origin); at != unshowable.end()) {
            log.skip(item.origin, "cannot be shown as written (" + at->second + ")");
        } else {
            kept.push_back(std::move(item));
        }
    }
    log.items = std::move(kept);
}

// Topics from the category paths of every item read: the shortest tails
// that tell them apart, folded to fit a test.
void nameTopics(ImportLog& log, int level) {
    std::vector<std::string> paths;
    // An empty path is passed on too, so that names[i] below belongs to items[i].
    for (const ImportedItem& item : log.items) paths.push_back(item.categoryPath);
    const TopicNames topics =
        topicNamesOfPaths(paths, static_cast<size_t>(proctor::limits::kCategories), level);
    for (size_t i = 0; i < log.items.size(); ++i) {
        // An item without a path keeps the category its reader gave it.
        if (!log.items[i].categoryPath.empty()) log.items[i].category = topics.names[i];
    }
    if (topics.foldedToLevel > 0) {
        log.warnings.push_back(
            "warning: " + std::to_string(topics.categories) + " categories made " +
            std::to_string(topics.topics) + " topics, folded into their parents at level " +
            std::to_string(topics.foldedToLevel) +
            (level > 0 ? std::string(" (--topic-level)")
                       : " (a test holds at most " + std::to_string(proctor::limits::kCategories) +
                             "; --topic-level N chooses the level)"));
    }
}

}  // namespace

// Lets the caller take back an import before it tries again; the folders are removed with all they
// hold.
void removeImportedTests(const ImportOutcome& outcome) {
    removeWritten(outcome.tests);
}

// Returns an outcome with no tests when nothing was written, which is how the caller recognises
// failure. The same request may be run again, since each call starts from an empty log.
ImportOutcome importQuestions(const ImportRequest& request, std::ostream& err) {
    ImportLog log;
    ImportOutcome outcome;
    for (const std::string& file : request.inputs) {
        try {
            const std::string format = readInput(file, request.encoding, log);
            err << visibleText(file) << ": read as " << format << "\n";
        } catch (const TooManyItems& e) {
            // Past the bound nothing is written, whatever was read before.
            err << visibleText(e.what()) << "\n";
            return outcome;
        } catch (const std::runtime_error& e) {
            // An input that cannot be read is reported, and the import goes on with the others.
            err << visibleText(e.what()) << "\n";
        }
    }
    // An item that cannot be shown is skipped, not a reason to refuse the rest.
    fitItems(log);
    skipUnshowable(log, request.unshowable);
    skipUnreadableItems(log);
    // Comes after the skips, so that dropped items do not use up topics, and before the warnings
    // are copied, because folding adds one.
    nameTopics(log, request.topicLevel);
    for (const std::string& line : log.warnings) outcome.readMessages.add(readerWarning(line));
    outcome.skips = log.skips;
    // Ends an import that cannot be finished: prints what was found so far and the reason, then
    // removes the tests already written, so a split bank is not left half done.
    const auto refuse = [&](const std::string& why) {
        printImportReport(outcome, request.verbose, err);
        err << visibleText(why) << "\n";
        err << "nothing was written\n";
        removeWritten(outcome.tests);
        outcome.tests.clear();
        return outcome;
    };
    // Taken before a draw makes the list smaller; the summary names it as the number drawn from.
    const size_t read = log.items.size();
    const std::string skipped = counted(log.skips.size(), "skipped", "skipped");
    if (log.items.empty()) {
        printImportReport(outcome, request.verbose, err);
        err << "0 items imported, " << skipped << "\n";
        return outcome;
    }

    std::vector<ItemGroup> groups = groupItems(log, request.byCategory);
    int perSection = request.perSection;
    std::string drawn;
    if (request.draw > 0) {
        // A seed made up here is stored in the outcome and named in the summary, so the draw can
        // be repeated.
        const uint32_t seed = request.seed ? *request.seed : std::random_device{}();
        outcome.seed = seed;
        const std::vector<size_t> chosen = drawItems(log, groups, request.draw, seed);
        std::vector<ImportedItem> items;
        for (size_t i : chosen) items.push_back(std::move(log.items[i]));
        log.items = std::move(items);
        // The groups hold indexes into log.items, which the draw has just replaced, so the old
        // ones no longer point at the right items.
        groups = groupItems(log, request.byCategory);
        // Sections are now cut at the size of the draw, which takes the place of --per-section.
        perSection = request.draw;
        drawn = " (" + std::to_string(request.draw) + " a section drawn from " +
                std::to_string(read) + " with --seed " + std::to_string(seed) + ")";
    }
    const std::vector<ItemGroup> sections = cutIntoSections(groups, perSection);
    std::vector<std::vector<ItemGroup>> tests = splitIntoTests(sections);
    // Several folders are written only on request, since the user named a single output.
    if (tests.size() > 1 && !request.split) {
        return refuse(
            std::to_string(log.items.size()) + " items make " + std::to_string(sections.size()) +
            " sections; a test holds at most " + std::to_string(kMostSections) + " (" +
            std::to_string(kMostSections * perSection) + " items of " + std::to_string(perSection) +
            " a section): --split lays them out as several tests, --draw N draws N "
            "items from each section");
    }

    ImportLayout layout;
    layout.perSection = perSection;
    layout.byCategory = request.byCategory;
    layout.title = request.title;
    std::vector<std::string> made;
    for (size_t t = 0; t < tests.size(); ++t) {
        // Each test its own log of the items it holds, in the bank's order.
        ImportLog part;
        part.title = log.title;
        // Each test gets the whole bank's material, not only what its items refer to.
        part.materials = log.materials;
        std::vector<size_t> indexes;
        for (const ItemGroup& section : tests[t]) {
            indexes.insert(indexes.end(), section.items.begin(), section.items.end());
        }
        // Sections grouped by category can take items from all over the bank; sorting restores the
        // order in which they were read.
        std::sort(indexes.begin(), indexes.end());
        for (size_t i : indexes) part.items.push_back(log.items[i]);
        ImportedTest test;
        // A single test takes the output name as given, several are numbered from 1.
        test.dir = tests.size() == 1
                       ? request.output
                       : withoutTrailingSlash(request.output) + "-" + std::to_string(t + 1);
        SourceFolder folder;
        try {
            folder = writeImportedFolder(part, layout, test.dir, outcome.layoutMessages);
        } catch (const std::runtime_error& e) {
            return refuse(e.what());
        }
        test.itemFiles = folder.itemFiles;
        test.origins = folder.itemOrigins;
        test.parms = (fs::path(test.dir) / "PARMS.TXT").string();
        made.push_back(counted(folder.itemFiles.size(), "section", "sections") + ", " +
                       counted(topicCount(log, indexes), "topic", "topics"));
        // Recorded only once its folder is written, so a refusal on a later test removes this one
        // too.
        outcome.tests.push_back(std::move(test));
    }
    // Reads for one test as "90 items imported, 2 skipped (2 sections, 5 topics)", and for more as
    // "(2 tests: 10 sections, 4 topics; 1 section, 1 topic)".
    outcome.summary =
        counted(log.items.size(), "item", "items") + " imported" + drawn + ", " + skipped + " (";
    if (made.size() == 1) {
        outcome.summary += made.front() + ")";
    } else {
        outcome.summary += std::to_string(made.size()) + " tests:";
        for (size_t t = 0; t < made.size(); ++t) {
            outcome.summary += std::string(t ? ";" : "") + " " + made[t];
        }
        outcome.summary += ")";
    }
    return outcome;
}

// Prints in the order of the work: messages from reading, skipped items, messages from the layout,
// then the summary and the counts by reason.
void printImportReport(const ImportOutcome& outcome, bool verbose, std::ostream& err) {
    outcome.readMessages.printCounted(err, verbose);
    std::map<std::string, size_t> reasons;
    std::vector<std::string> order;
    for (const std::string& skip : outcome.skips) {
        // The first sight of a reason also puts it in the list, because the map alone would lose
        // the order in which reasons appeared.
        if (reasons[skipReason(skip)]++ == 0) order.push_back(skipReason(skip));
    }
    bool unlisted = false;
    for (const std::string& skip : outcome.skips) {
        // A reason shared by more than kMostListed items is left to the counts below, unless
        // everything was asked for.
        if (verbose || reasons[skipReason(skip)] <= kMostListed) {
            err << skip << "\n";
        } else {
            unlisted = true;
        }
    }
    outcome.layoutMessages.printCounted(err, verbose);
    // The summary is filled in only when an import succeeds, so a refused or empty one ends here.
    if (outcome.summary.empty()) return;
    err << outcome.summary << "\n";
    // By reason, once a reason repeats.
    if (std::none_of(order.begin(), order.end(),
                     [&](const std::string& r) { return reasons[r] > 1; }))
        return;
    // The most frequent reason comes first; the stable sort keeps equal counts in the order they
    // were found.
    std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        return reasons[a] > reasons[b];
    });
    for (const std::string& reason : order) {
        err << "  " << reasons[reason] << " skipped: " << reason << "\n";
    }
    if (unlisted) err << "  (--verbose lists every item skipped)\n";
}

// Reads the sources as one test and writes it to output. The caller must have checked the format,
// because anything but "gift" is written as QTI.
int exportQuestions(const std::vector<std::string>& sources, const std::string& format,
                    const std::string& output, std::ostream& err) {
    Diagnostics diagnostics;
    const ImportLog test = readTestSources(sources, diagnostics);
    diagnostics.print(err);
    // Returns before the output is opened, so faulty sources leave an existing file as it was.
    if (diagnostics.hasErrors()) return 1;
    if (format == "gift") {
        writeDosFile(output, writeGift(test));
    } else {
        writeQtiPackage(test, output);
    }
    err << test.items.size() << " items exported to " << output << "\n";
    return 0;
}

}  // namespace itembank
