#include "engine/save_results.h"

#include <algorithm>
#include <cstdlib>

#include "common/section_format.h"
#include "console/files.h"
#include "console/keys.h"
#include "console/screen.h"
#include "engine/locations.h"

namespace examrun {

namespace {

constexpr const char* kSaving = "Now saving data from: SECTION #";
constexpr const char* kCompletedStart = "Test #";
constexpr const char* kCompletedEnd = "completed.";
constexpr const char* kOneMoment = "One moment, please...";
// At least 1.5 s, so that the completion message can be read before the
// menu replaces it.
constexpr long kCompletionPause = 15000;
constexpr const char* kSeparator = "$";

void SaveSectionIndex(RunState& state) {
    // This attempt becomes the previous results that the next summary of
    // the section shows; the average is stored in its number form.
    proctor::SectionIndex index = state.bank.index;
    index.previousAttempted = state.attempted;
    index.previousCorrect = state.correctFirstTry;
    index.previousPercent = state.percent;
    index.previousMinutes = proctor::numberForm(state.averageMinutes);
    index.previousSeconds = proctor::numberForm(state.averageSeconds);
    index.previousMode = state.modeName;
    proctor::TextWriter writer(state.parms.sectionFile("SECTIDX.", state.sectionNumber));
    proctor::writeSectionIndex(writer, index);
    writer.commit();
}

void SaveResultsFile(RunState& state) {
    const int categoryCount = state.parms.categoryCount;
    const int itemCount = state.bank.index.itemCount;
    if (categoryCount < 0 || categoryCount >= static_cast<int>(state.categoryAvailable.size()) ||
        itemCount < 0 || itemCount >= static_cast<int>(state.missedFlag.size()))
        throw proctor::Failure(proctor::err::kSubscript);
    proctor::TextWriter writer(state.parms.sectionFile("SECTRES.", state.sectionNumber));
    for (int c = 1; c <= categoryCount; ++c) {
        const int correct = std::max(0, state.categoryAvailable[c] - state.categoryMissed[c]);
        writer.writeRecord(proctor::numberForm(correct) + "," +
                           proctor::numberForm(state.categoryAvailable[c]));
    }
    writer.writeRecord(kSeparator);
    for (int i = 1; i <= itemCount; ++i) {
        if (state.missedFlag[i] == 1) writer.writeNumberRecord(i);
    }
    writer.commit();
}

void SaveSectionNumber(RunState& state, int sectionTaken) {
    proctor::TextWriter writer(state.parms.dataFile("SECT.NUM"));
    writer.writeNumberRecord(sectionTaken + 1);
    writer.writeNumberRecord(0);
    writer.commit();
}

}  // namespace

void SaveSectionResults(RunState& state, proctor::Key key) {
    Console& console = state.console;
    const proctor::ErrorHandler& handler = state.errorHandler;
    console.clearScreen();
    console.setColour(7);
    console.moveCursor(12, 23);
    console.writeText(kSaving);
    console.writeNumber(state.sectionNumber);
    console.writeLine();

    // In this order, so that a break leaves SECT.NUM on the section just taken.
    proctor::withRetry(handler, location::kSaveIndex, [&] { SaveSectionIndex(state); });
    proctor::withRetry(handler, location::kSaveResults, [&] { SaveResultsFile(state); });
    // An abandoned section is offered again.
    const int sectionTaken = state.sectionNumber - (state.abandonedFlag == 1 ? 1 : 0);
    proctor::withRetry(handler, location::kSaveSectionNumber,
                       [&] { SaveSectionNumber(state, sectionTaken); });

    if (sectionTaken == state.parms.sectionCount) {
        proctor::withRetry(handler, location::kCompletion, [&] {
            console.clearScreen();
            console.writeAt(12, 31, kCompletedStart);
            console.writeNumber(state.testNumber);
            console.writeText(kCompletedEnd);
            console.writeAt(14, 31, kOneMoment);
            console.pause(kCompletionPause);
        });
        proctor::withRetry(handler, location::kHandOff, [&] { console.runProgram("CHOOSER"); });
    }
    if (key == proctor::keys::kEsc) {
        proctor::withRetry(handler, location::kHandOff, [&] { console.runProgram("CHOOSER"); });
    }
    proctor::withRetry(handler, location::kHandOff, [&] { console.restartProgram(); });
    // withRetry returns only when its step returns, and a hand-off never does.
    std::abort();
}

}  // namespace examrun
