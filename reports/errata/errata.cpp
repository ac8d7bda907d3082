// SPDX-License-Identifier: MIT
#include "reports/errata/errata.h"

#include "reports/errata/errata_state.h"
#include "reports/errata/missed_page.h"

namespace errata {

// Loads the data and draws the frame once, then lets the pages follow one another inside that
// frame. A page that returns false ends the loop early; either way, control passes to OUTCOMES.
void run(proctor::Console& console) {
    ErrataState state;
    proctor::loadReportData(console, proctor::ResultsTrap::AfterSeparator, state);
    drawMissedFrame(console);
    for (int s = 1; s <= state.results.sectionCount; ++s) {
        if (!showMissedPage(console, state, s)) break;
    }
    console.setColour(7);
    console.runProgram("OUTCOMES");
}

}  // namespace errata
