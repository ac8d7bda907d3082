// SPDX-License-Identifier: MIT
#include "reports/tally/composite_report.h"

#include <string>

#include "console/screen.h"
#include "reports/common/percentages.h"
#include "reports/tally/report_list.h"

namespace tally {

namespace {
// Adds up each category's right answers and items over all sections, turns the sums into
// percentages, sorts them and writes the list and the total. The percentages and the sorted order
// pass from step to step in the shared state, so the steps must keep this sequence.
constexpr const char* kTitleStart = "TEST #";
constexpr const char* kTitleMiddle = " COMPOSITE RESULTS: Sections 1 - ";
constexpr const char* kTotal = "Total Test Percentage: ";
constexpr int kPressColumn = 26;
// Lies below any real percentage, so a category without items fails the list's test for >= 0 and
// is left out.
constexpr int kNotShown = -1;
}  // namespace

void showCompositeReport(proctor::Console& console, TallyState& state) {
    const proctor::ResultsTable& results = state.results;
    drawReportFrame(console, kTitleStart + proctor::numberText(state.testNumber) + kTitleMiddle +
                                 proctor::numberText(results.sectionCount));
    // Pooled over the sections, not averaged.
    for (int c = 1; c <= results.categoryCount; ++c) {
        int right = 0;
        int total = 0;
        for (int s = 1; s <= results.sectionCount; ++s) {
            right += results.correct[s][c];
            total += results.items[s][c];
        }
        // Pooling weighs by items: 1 of 1 and 0 of 3 give 25, not 50. A total of 0 must not reach
        // the division.
        state.percent[c] = total == 0 ? kNotShown : proctor::roundedPercent(right, total);
    }
    proctor::sortWithMessage(console, state, state.results.categoryCount);
    const ListPlace place = writeCategoryList(
        console, state, [&](int c) { return state.percent[c] >= 0; }, kPressColumn);
    writeTotalLine(console, place, kTotal,
                   [&] { return proctor::roundedPercent(results.testCorrect, results.testItems); });
    waitToContinue(console, kPressColumn);
}

}  // namespace tally
