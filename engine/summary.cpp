// SPDX-License-Identifier: MIT
#include "engine/summary.h"

#include <string>

#include "common/screen_layout.h"
#include "console/screen.h"
#include "engine/locations.h"

namespace examrun {

namespace {

constexpr const char* kTitleStart = "SECTION #";
// The blank in front is needed because numberText puts one only before the number: "SECTION #", "
// 3" and " SUMMARY" make "SECTION # 3 SUMMARY".
constexpr const char* kTitleEnd = " SUMMARY";
constexpr const char* kCriteria = "Criteria";
constexpr const char* kCurrent = "Current Results";
constexpr const char* kPrevious = "Previous Results";
constexpr const char* kPrompt = "Press any key to proceed with test, or <ESC> to exit.";
constexpr int kLabelColumn = 5;
constexpr int kCurrentColumn = 30;
constexpr int kPreviousColumn = 60;
// A number written before this text ends in a blank of its own, so two blanks show, as in " 3
// Min. ". The stored minutes of the previous attempt, such as " 1 ", give the same look.
constexpr const char* kMinutes = " Min. ";
constexpr const char* kSeconds = " Sec.";

struct RowLabel {
    int row;
    const char* text;
};
constexpr RowLabel kRowLabels[] = {
    {8, "# Items Available"},      {10, "# Attempted"},        {12, "# Correct/1st Attempt"},
    {14, "% Correct/1st Attempt"}, {16, "Avg. Time Per Item"}, {18, "Mode"},
};

void drawFrame(RunState& state) {
    Console& console = state.console;
    console.clearScreen();
    console.setColour(15);
    const std::string title = kTitleStart + proctor::numberText(state.sectionNumber) + kTitleEnd;
    console.writeAt(2, proctor::centredColumn(static_cast<int>(title.size())), title);
    proctor::writeRule(console, 4);
    proctor::writeRule(console, 6);
    console.writeAt(5, 8, kCriteria);
    console.writeAt(5, kCurrentColumn, kCurrent);
    console.writeAt(5, kPreviousColumn, kPrevious);
    proctor::writeRule(console, 22);
    proctor::writeRule(console, 24);
    console.writeAt(23, 13, kPrompt);
    console.setColour(7);
    for (const RowLabel& label : kRowLabels) console.writeAt(label.row, kLabelColumn, label.text);
}

// The number starts with a blank, so a 4 written at column 30 has its digit in column 31.
void writeNumberAt(Console& console, int row, int column, long number) {
    console.moveCursor(row, column);
    console.writeNumber(number);
}

// The whole part of correct / attempted x 100. With nothing attempted the
// percent is 0 and attempted stays 0: there is nothing to divide.
int computePercent(const RunState& state) {
    if (state.tallies.attempted <= 0) return 0;
    // Multiplying first keeps the fraction alive until the division: 2 of 3 gives 200 / 3 = 66,
    // while 2 / 3 would already be 0.
    return state.tallies.correctFirstTry * 100 / state.tallies.attempted;
}

// Every counted second, not the display that starts again at 25:00, over
// the attempted items; with none attempted, the whole time.
long computeAverageSeconds(const RunState& state) {
    if (state.tallies.attempted <= 0) return state.clock.countedSeconds;
    return state.clock.countedSeconds / state.tallies.attempted;
}

}  // namespace

proctor::Key showSectionSummary(RunState& state) {
    Console& console = state.console;
    const proctor::SectionIndex& previous = state.bank.index;
    // The screen is drawn in three blocks with their own error locations, so a retry in a later
    // one does not draw the frame again.
    proctor::withRetry(state.errorHandler, location::kSummaryScreen, [&] {
        drawFrame(state);
        writeNumberAt(console, 8, kPreviousColumn, previous.itemCount);
        // The item count belongs to the section and not to an attempt, so both columns show the
        // same value.
        writeNumberAt(console, 8, kCurrentColumn, previous.itemCount);
        writeNumberAt(console, 10, kPreviousColumn, previous.previousAttempted);
        writeNumberAt(console, 10, kCurrentColumn, state.tallies.attempted);
        writeNumberAt(console, 12, kPreviousColumn, previous.previousCorrect);
        writeNumberAt(console, 12, kCurrentColumn, state.tallies.correctFirstTry);
        writeNumberAt(console, 14, kPreviousColumn, previous.previousPercent);
        console.writeText("%");
    });
    proctor::withRetry(state.errorHandler, location::kSummaryPercent, [&] {
        // Kept in the state and not just shown, because saveSectionResults writes it to the index
        // file afterwards. The average below is kept for the same reason.
        state.summary.percent = computePercent(state);
        writeNumberAt(console, 14, kCurrentColumn, state.summary.percent);
        console.writeText("%");
    });
    proctor::withRetry(state.errorHandler, location::kSummaryAverage, [&] {
        console.moveCursor(16, kPreviousColumn);
        // The previous time is stored text and is shown as it stands, without being read as a
        // number.
        console.writeText(previous.previousMinutes + kMinutes + previous.previousSeconds +
                          kSeconds);
        const long average = computeAverageSeconds(state);
        // 605 seconds over 3 items average 201, which splits into 3 minutes and 21 seconds.
        state.summary.averageMinutes = static_cast<int>(average / 60);
        state.summary.averageSeconds = static_cast<int>(average % 60);
        writeNumberAt(console, 16, kCurrentColumn, state.summary.averageMinutes);
        console.writeText(kMinutes);
        console.writeNumber(state.summary.averageSeconds);
        console.writeText(kSeconds);
        // Text has no leading blank as numbers do, so one column more lines the mode up with the
        // digits above it.
        console.writeAt(18, kPreviousColumn + 1, previous.previousMode);
        console.writeAt(18, kCurrentColumn + 1, modeName(state.mode));
    });
    // The key is not judged here; saveSectionResults takes it and decides between the next section
    // and the menu.
    return console.waitKey();
}

}  // namespace examrun
