// SPDX-License-Identifier: MIT
#include "reports/common/report_start.h"

namespace proctor {

namespace {
// Fills a report's data in a fixed order. The parameters come first because every later read is
// made through them, and the waiting text is drawn before the names, the test number and the
// results are read.
constexpr const char* kOneMoment = "One moment, please...";
constexpr const char* kLoading = "Loading data.";
}  // namespace

void loadReportData(Console& console, ResultsTrap trap, ReportData& data) {
    data.parms = readInstallationParameters();
    openTestSession(data.parms);
    console.setColour(7);
    console.clearScreen();
    console.writeAt(12, 30, kOneMoment);
    console.writeAt(14, 34, kLoading);
    data.categoryNames = readCategoryNames(data.parms);
    data.testNumber = readTestNumber(data.parms);
    ResultsPlan plan;
    plan.trap = trap;
    loadResultsInto(data.parms, plan, data.results);
}

}  // namespace proctor
