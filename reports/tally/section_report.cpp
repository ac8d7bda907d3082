// SPDX-License-Identifier: MIT
#include "reports/tally/section_report.h"

#include <string>

#include "console/screen.h"
#include "reports/common/percentages.h"
#include "reports/tally/report_list.h"

namespace tally {

namespace {
constexpr const char* kTitle = "RESULTS: Test #";
constexpr const char* kTotal = "Total Section Percentage: ";
constexpr int kPressColumn = 27;
}  // namespace

void showSectionReport(proctor::Console& console, TallyState& state, int section) {
    const proctor::ResultsTable& results = state.results;
    drawReportFrame(console, kTitle + proctor::numberText(state.testNumber) + " - " +
                                 state.parms.sectionNames[section]);
    // A category without items in this section keeps whatever percent it
    // had; it is not shown, and the sort keeps the shown ones in order.
    for (int c = 1; c <= results.categoryCount; ++c) {
        if (results.items[section][c] > 0) {
            state.percent[c] =
                proctor::roundedPercent(results.correct[section][c], results.items[section][c]);
        }
    }
    proctor::sortWithMessage(console, state, state.results.categoryCount);
    const ListPlace place = writeCategoryList(
        console, state, [&](int c) { return results.items[section][c] > 0; }, kPressColumn);
    writeTotalLine(console, place, kTotal, [&] {
        return proctor::roundedPercent(results.sectionCorrect[section],
                                       results.sectionItems[section]);
    });
    waitToContinue(console, kPressColumn);
}

}  // namespace tally
