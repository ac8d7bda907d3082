// SPDX-License-Identifier: MIT
#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "common/section_digit.h"
#include "common/section_format.h"
#include "console/change_set.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/output_path.h"
#include "console/session_lock.h"
#include "tools/itembank/commands/command.h"
#include "tools/itembank/source/phrase_table.h"
#include "tools/itembank/source/results_fit.h"
#include "tools/itembank/source/text_file_check.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> linesToPack(const std::vector<proctor::ItemRecord>& items) {
    std::vector<std::string> lines;
    for (const proctor::ItemRecord& item : items) {
        for (int value : {item.storedNumber, item.answerKey, item.category, item.infoCode}) {
            lines.push_back(std::to_string(value));
        }
        lines.insert(lines.end(), item.stem.begin(), item.stem.end());
        lines.insert(lines.end(), item.choiceBlock.begin(), item.choiceBlock.end());
        for (int c = 1; c <= proctor::limits::kChoices; ++c) {
            lines.insert(lines.end(), item.explanations[c].begin(), item.explanations[c].end());
        }
    }
    return lines;
}

enum class PackOutcome { kPacked, kTooManyCodes, kRefused };

struct PackedSection {
    PackOutcome outcome = PackOutcome::kPacked;
    proctor::ItemBank bank;
    std::string data;
    std::string refusal;  // why the data could not be packed
};

PackedSection packSection(const SectionSource& section) {
    PackedSection result;
    proctor::ItemBank& bank = result.bank;
    for (const SourceItem& item : section.items) bank.items.push_back(toItemRecord(item));
    std::optional<std::vector<std::string>> phrases = choosePhrases(linesToPack(bank.items));
    if (!phrases) {
        result.outcome = PackOutcome::kTooManyCodes;
        return result;
    }
    bank.phrases = std::move(*phrases);
    bank.index = proctor::freshSectionIndex(section.title, static_cast<int>(bank.items.size()));
    try {
        result.data = proctor::packSectionData(bank);
    } catch (const std::invalid_argument& e) {
        result.outcome = PackOutcome::kRefused;
        result.refusal = e.what();
    }
    return result;
}

// The sections share nothing, and choosing their phrase tables is most of
// a pack's time: they are packed side by side, each wholly by one thread,
// so that every section comes out as it would alone. What is reported
// about them is reported afterwards, in their order.
std::vector<PackedSection> packSections(const std::vector<SectionSource>& sections) {
    std::vector<PackedSection> packed(sections.size());
    std::vector<std::exception_ptr> failures(sections.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t s = next++; s < sections.size(); s = next++) {
            try {
                packed[s] = packSection(sections[s]);
            } catch (...) {
                failures[s] = std::current_exception();
            }
        }
    };
    const size_t threads =
        std::min<size_t>(sections.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    return packed;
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
    for (const auto& entry : fs::directory_iterator(directoryOf(parms), ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) checkResultsFit(file, counts, parms, diagnostics);
}

int runPack(const Options& options, std::ostream& err) {
    Diagnostics diagnostics;
    const std::vector<SectionSource> sections = loadAndCheck(options, diagnostics);
    checkResultsBeside(options.parms, diagnostics);
    struct Output {
        char digit;
        proctor::SectionIndex index;
        std::string data;
    };
    std::vector<Output> outputs;
    if (!diagnostics.hasErrors()) {
        std::vector<PackedSection> packed = packSections(sections);
        for (size_t s = 0; s < sections.size(); ++s) {
            const SectionSource& section = sections[s];
            PackedSection& result = packed[s];
            if (result.outcome == PackOutcome::kTooManyCodes) {
                diagnostics.error(section.file, section.sectionLine,
                                  "the section uses more different characters from 128 up "
                                  "than 127 phrase entries can hold");
                continue;
            }
            if (result.outcome == PackOutcome::kRefused) {
                diagnostics.error(section.file, section.sectionLine, result.refusal);
                continue;
            }
            const char digit = proctor::sectionDigit(section.section);
            outputs.push_back({digit, result.bank.index, std::move(result.data)});
        }
    }
    report(diagnostics, options, err);
    if (diagnostics.hasErrors()) return 1;
    makeDirectory(options.output);
    // Packing into a test that is being taken would change its sections
    // under the student.
    std::optional<proctor::SessionLock> session;
    try {
        session.emplace(options.output);
    } catch (const proctor::SessionInUse& e) {
        throw CommandError(std::string("itembank pack: ") + e.what());
    }
    // Every section's data and index file are one change: a kill or a full
    // disk leaves all of them old or all new, never new data beside an old
    // index.
    proctor::ChangeSet change(proctor::FileSync::kAllAtCommit);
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
        path = options.output;
        change.commit();
    } catch (const proctor::Failure& failure) {
        throw CommandError(path + ": cannot write: " + failure.what());
    } catch (const proctor::OutputRefused& refused) {
        throw CommandError(refused.what());
    }
    return 0;
}

}  // namespace

Command packCommand(proctor_cli::CommandLine& line, Options& options) {
    CLI::App* app = line.command(
        "pack",
        "usage: itembank pack SOURCE... -o DIR [--parms FILE] [--data DIR] [--verbose|--quiet]\n",
        "check item sources, then write their SECTIDX.d and SECTDAT.d into DIR");
    addInputs(line, *app, options, "SOURCE", "the item sources");
    addOutput(*app, options, "the test's directory to write into");
    addSourceChecks(*app, options);
    return {app, runPack, true};
}

}  // namespace itembank
