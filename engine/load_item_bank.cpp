// SPDX-License-Identifier: MIT
#include "engine/load_item_bank.h"

#include <algorithm>

#include "common/section_format.h"
#include "console/files.h"
#include "engine/locations.h"

namespace examrun {

namespace {

// Reads a section's index file and then its data file into RunState, each as its own step under
// the error handler. The index has to come first, because its item count sets the length of the
// data loop. Each item passes through one reused buffer, is counted under its category and is then
// appended to the bank, after its progress line is shown.
constexpr int kProgressRow = 23;
constexpr int kProgressColumn = 30;
constexpr const char* kProgressLead = "Item #";
constexpr const char* kProgressTail = "now loading.";
constexpr int kProgressNumberColour = 4;

void showLoadingProgress(Console& console, int item) {
    console.moveCursor(kProgressRow, kProgressColumn);
    console.setColour(7);
    console.writeText(kProgressLead);
    console.setColour(kProgressNumberColour);
    console.writeNumber(item);
    console.setColour(7);
    console.writeLine(kProgressTail);
}

void readSectionData(RunState& state, const std::string& fileName) {
    proctor::SectionStore& bank = state.bank;
    // A retried step comes through here again, so items and counts from a broken attempt are
    // dropped, not doubled.
    bank.items.clear();
    state.tallies.categoryAvailable.fill(0);

    proctor::ByteReader reader(fileName);
    proctor::FileByteSource source(reader);
    proctor::SectionBudget budget;
    // The phrase table and the room each item is read into serve the
    // loading only; each item is then kept at its own size.
    const proctor::TextLines phrases = proctor::readPhraseLines(source, budget);
    // The count comes from a file: clamping turns -5 into 0 before the cast could make it huge.
    bank.items.reserve(
        static_cast<size_t>(std::clamp(bank.index.itemCount, 0, proctor::limits::kItems)));
    proctor::ItemLines read;
    for (int k = 1; k <= bank.index.itemCount; ++k) {
        showLoadingProgress(state.console, k);
        // Stops an index that claims too many items before the extra one is read.
        if (k > proctor::limits::kItems) throw proctor::Failure(proctor::err::kSubscript);
        proctor::readItemLines(source, phrases, budget, read);
        ++state.tallies.categoryAvailable.at(static_cast<size_t>(read.category));
        bank.items.emplace_back(read);
    }
    reader.close();
}

}  // namespace

void loadItemBank(RunState& state, int sectionNumber) {
    const std::string indexName = state.parms.sectionFile("SECTIDX.", sectionNumber);
    const std::string dataName = state.parms.sectionFile("SECTDAT.", sectionNumber);

    // Assigned only after a complete read; a failed attempt leaves the earlier index in place.
    state.bank.index = proctor::withRetry(state.errorHandler, location::kLoadSectionIndex, [&] {
        proctor::TextReader reader(indexName);
        proctor::SectionIndex index = proctor::readSectionIndex(reader);
        reader.close();
        return index;
    });
    proctor::withRetry(state.errorHandler, location::kLoadSectionData,
                       [&] { readSectionData(state, dataName); });
}

}  // namespace examrun
