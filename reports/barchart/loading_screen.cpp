#include "reports/barchart/loading_screen.h"

namespace barchart {

namespace {
constexpr const char* kOneMoment = "One moment, please.";
constexpr const char* kLoading = "Now loading section #   data...";
constexpr int kSectionRow = 14;
constexpr int kSectionColumn = 47;  // the gap after "#"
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
    state.results = proctor::loadResults(state.parms, plan);
}

}  // namespace barchart
