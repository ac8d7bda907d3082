#include "reports/tally/tally.h"

#include "common/parms.h"
#include "common/results_loader.h"
#include "console/failure.h"
#include "reports/tally/composite_report.h"
#include "reports/tally/section_report.h"
#include "reports/tally/tally_state.h"
#include "reports/tally/topic_menu.h"

namespace tally {

namespace {

constexpr const char* kOneMoment = "One moment, please...";
constexpr const char* kLoading = "Loading data.";

void load(proctor::Console& console, TallyState& state) {
    state.parms = proctor::readInstallationParameters();
    console.setColour(7);
    console.clearScreen();
    console.writeAt(12, 30, kOneMoment);
    console.writeAt(14, 34, kLoading);
    state.categoryNames = proctor::readCategoryNames(state.parms);
    state.testNumber = proctor::readTestNumber(state.parms);
    proctor::ResultsPlan plan;
    plan.trap = proctor::ResultsTrap::AfterCategoryRecords;
    state.results = proctor::loadResults(state.parms, plan);
}

}  // namespace

void run(proctor::Console& console) {
    TallyState state;
    load(console, state);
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
