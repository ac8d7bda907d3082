#include "reports/errata/errata.h"

#include "reports/errata/errata_state.h"
#include "reports/errata/missed_page.h"

namespace errata {

namespace {

constexpr const char* kOneMoment = "One moment, please...";
constexpr const char* kLoading = "Loading data.";

void load(proctor::Console& console, ErrataState& state) {
    state.parms = proctor::readInstallationParameters();
    console.setColour(7);
    console.clearScreen();
    console.writeAt(12, 30, kOneMoment);
    console.writeAt(14, 34, kLoading);
    state.categoryNames = proctor::readCategoryNames(state.parms);
    state.testNumber = proctor::readTestNumber(state.parms);
    proctor::ResultsPlan plan;
    plan.trap = proctor::ResultsTrap::AfterSeparator;
    state.results = proctor::loadResults(state.parms, plan);
}

}  // namespace

void run(proctor::Console& console) {
    ErrataState state;
    load(console, state);
    drawMissedFrame(console);
    for (int s = 1; s <= state.results.sectionCount; ++s) {
        if (!showMissedPage(console, state, s)) break;
    }
    console.setColour(7);
    console.runProgram("OUTCOMES");
}

}  // namespace errata
