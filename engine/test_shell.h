// SPDX-License-Identifier: MIT
#pragma once
// The fixed frame of the item screen: TSTSHLL.1 and the labels around it.

#include "engine/run_state.h"

namespace examrun {

// Clears the screen, draws TSTSHLL.1 (from the current directory) line k
// on row k, and writes MODE, ITEM and CLOCK in the right panel.
void drawTestShell(RunState& state);
// The header's labels, SOUND and its state "On".
void drawRightPanel(RunState& state);

}  // namespace examrun
