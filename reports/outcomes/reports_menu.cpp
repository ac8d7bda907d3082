// SPDX-License-Identifier: MIT
#include "reports/outcomes/reports_menu.h"

#include <array>
#include <string>

#include "console/failure.h"
#include "reports/outcomes/locations.h"

namespace outcomes {

namespace {

// Puts the three reports on the shared menu screen and starts the one chosen. One table supplies
// both the texts shown and the programs started, so an entry's number means the same in both.
// buildReportsMenu must run after the parameters are read and before runReportsMenu.
constexpr const char* kTitleEnd = " - Reports Menu";

struct Entry {
    const char* text;
    const char* program;
};
constexpr std::array<Entry, 3> kEntries = {{
    {"Topic Priority Breakdown", "TALLY"},
    {"Items Missed", "ERRATA"},
    {"Results Graph", "BARCHART"},
}};
constexpr const char* kQuitProgram = "CHOOSER";

}  // namespace

void buildReportsMenu(OutcomesState& state) {
    // Starting from an empty menu keeps a second call from adding the entries twice.
    state.menu = proctor::MenuScreen{};
    for (const Entry& entry : kEntries) state.menu.addEntry(entry.text);
    state.menu.title = state.parms.packageTitle + kTitleEnd;
}

std::string_view reportProgram(int entry) {
    // Entries count from 1: entry 3 reads index 2, while 0 and 4 fail here before the table is
    // touched.
    if (entry < 1 || entry > static_cast<int>(kEntries.size())) {
        throw proctor::Failure(proctor::err::kSubscript);
    }
    return kEntries[static_cast<size_t>(entry - 1)].program;
}

void runReportsMenu(proctor::Console& console, OutcomesState& state) {
    const std::optional<int> choice = proctor::withRetry(state.onError, location::kShowMenu, [&] {
        return proctor::runMenuScreen(console, state.menu);
    });
    if (!choice) {
        // runProgram leaves by a hand-off and does not come back, so *choice below is not read
        // while empty.
        proctor::withRetry(state.onError, location::kStartChooser,
                           [&] { console.runProgram(kQuitProgram); });
    }
    // The wait text stays on the screen while the report starts, and
    // under the error screen while it cannot.
    proctor::withRetry(state.onError, location::kStartReport,
                       [&] { console.runProgram(reportProgram(*choice)); });
}

}  // namespace outcomes
