// SPDX-License-Identifier: MIT
#include "reports/tally/tally.h"

#include "console/failure.h"
#include "reports/tally/composite_report.h"
#include "reports/tally/section_report.h"
#include "reports/tally/tally_state.h"
#include "reports/tally/topic_menu.h"

namespace tally {

namespace {

// TALLY's one handler: a failure while a report is computed (a total whose
// divisor is 0) abandons that report, the table and the totals stay as
// loaded, and the menu comes straight back. Any other failure goes on up
// like a failure with no handler armed.
void showReportOrAbandon(proctor::Console& console, TallyState& state, int choice) {
    try {
        if (choice <= state.results.sectionCount) {
            showSectionReport(console, state, choice);
        } else {
            showCompositeReport(console, state);
        }
    } catch (const proctor::Failure&) {
        return;
    }
}

}  // namespace

void run(proctor::Console& console) {
    TallyState state;
    proctor::loadReportData(console, proctor::ResultsTrap::AfterCategoryRecords, state);
    for (;;) {
        const auto choice = runTopicMenu(console, state);
        if (!choice) break;
        showReportOrAbandon(console, state, *choice);
    }
    console.runProgram("OUTCOMES");
}

}  // namespace tally
