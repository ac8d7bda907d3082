// SPDX-License-Identifier: MIT
#pragma once
// The composite report: every category pooled over all sections, weakest
// first, and the test's total.

#include "console/console.h"
#include "reports/tally/tally_state.h"

namespace tally {

// Shows the composite report and waits for a key. A test without items
// fails (error 11) with the title, the rules and the total's label on
// screen.
void showCompositeReport(proctor::Console& console, TallyState& state);

}  // namespace tally
