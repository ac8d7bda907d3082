// SPDX-License-Identifier: MIT
#pragma once
// The report of one section: its categories weakest first and the
// section's total.

#include "console/console.h"
#include "reports/tally/tally_state.h"

namespace tally {

// Shows the report of section `section` and waits for a key. A section
// without items fails (error 11) with the title, the rules, the list and
// the total's label on screen.
void showSectionReport(proctor::Console& console, TallyState& state, int section);

}  // namespace tally
