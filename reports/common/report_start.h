// SPDX-License-Identifier: MIT
#pragma once
// How TALLY and ERRATA begin: the parameters, the loading screen, then
// CATNAMES, TARGET.TST and every section's results file.

#include <string>
#include <vector>

#include "common/parms.h"
#include "console/console.h"
#include "reports/common/results_loader.h"

namespace proctor {

// What a report program loads once at start and keeps for its run.
struct ReportData {
    InstallationParameters parms;
    std::vector<std::string> categoryNames;  // category c at [c - 1]
    int testNumber = 0;
    ResultsTable results;
};

// Loads `data` under the loading screen, with the results loader's trap
// armed where `trap` says.
void loadReportData(Console& console, ResultsTrap trap, ReportData& data);

}  // namespace proctor
