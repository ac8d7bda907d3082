#include "reports/tally/tally.h"

#include "console/failure.h"
#include "reports/tally/composite_report.h"
#include "reports/tally/section_report.h"
#include "reports/tally/tally_state.h"
#include "reports/tally/topic_menu.h"

namespace tally {

void run(proctor::Console& console) {
    TallyState state;
    proctor::loadReportData(console, proctor::ResultsTrap::AfterCategoryRecords, state);
    for (;;) {
        // From here on a failure abandons what is under way (a report
        // whose total has no items, or the hand-off) and the menu returns.
        try {
            const auto choice = runTopicMenu(console, state);
            if (!choice) console.runProgram("OUTCOMES");
            if (*choice <= state.results.sectionCount) {
                showSectionReport(console, state, *choice);
            } else {
                showCompositeReport(console, state);
            }
        } catch (const proctor::Failure&) {
        }
    }
}

}  // namespace tally
