// SPDX-License-Identifier: MIT
#pragma once
// Esc in the key loop: the quit dialog and the incomplete-section warning.

#include "engine/run_state.h"

namespace examrun {

// True when the student leaves the section: the items left are counted
// missed and the summary follows. False when the student declines.
bool quitDialog(RunState& state);

}  // namespace examrun
