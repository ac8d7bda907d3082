// SPDX-License-Identifier: MIT
#include "reports/barchart/loading_screen.h"

#include "common/section_format.h"
#include "console/files.h"

namespace barchart {

namespace {
constexpr const char* kOneMoment = "One moment, please.";
constexpr const char* kLoading = "Now loading section #   data...";
constexpr int kSectionRow = 14;
constexpr int kSectionColumn = 47;  // the gap after "#"
// A test without topics has no category records to sum: each section's
// bar is its index's correct answers of its items, none while the results
// file says the section was never taken (or was erased).
void scoreSectionsFromIndexes(BarchartState& state) {
    proctor::ResultsTable& table = state.results;
    for (int s = 1; s <= table.sectionCount; ++s) {
        proctor::TextReader in(state.parms.sectionFile("SECTIDX.", s));
        const proctor::SectionIndex index = proctor::readSectionIndex(in);
        table.sectionItems[s] = index.itemCount;
        table.sectionCorrect[s] =
            proctor::missedListHasEmptyPlace(state.parms, s) ? 0 : index.previousCorrect;
    }
}

}  // namespace

void loadWithProgress(proctor::Console& console, BarchartState& state) {
    state.parms = proctor::readInstallationParameters();
    proctor::openTestSession(state.parms);
    console.setColour(7);
    state.testNumber = proctor::readTestNumber(state.parms);
    console.clearScreen();
    console.writeAt(12, 32, kOneMoment);
    console.writeAt(14, 26, kLoading);
    proctor::ResultsPlan plan;
    plan.categoryRecordsOnly = true;
    plan.beforeCategoryRecord = [&console](int section) {
        console.setColour(15);
        console.moveCursor(kSectionRow, kSectionColumn);
        console.writeNumber(section);
        console.setColour(7);
    };
    proctor::loadResultsInto(state.parms, plan, state.results);
    if (state.parms.categoryCount == 0) scoreSectionsFromIndexes(state);
}

}  // namespace barchart
