// SPDX-License-Identifier: MIT
#pragma once
// The reports menu: the three reports of a taken test on the shared menu
// screen.

#include <string_view>

#include "console/console.h"
#include "reports/outcomes/outcomes_state.h"

namespace outcomes {

// Fills the entry table and builds the title from the package title.
void buildReportsMenu(OutcomesState& state);

// The program started by confirming entry `entry` (1-3).
std::string_view reportProgram(int entry);

// Shows the menu and starts the chosen report, or CHOOSER on Esc (by a
// hand-off: it does not return); a step that fails brings up the error
// screen and is tried again.
void runReportsMenu(proctor::Console& console, OutcomesState& state);

}  // namespace outcomes
