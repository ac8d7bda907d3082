// SPDX-License-Identifier: MIT
#pragma once
// The info kind label in the header and the info window of the I key.

#include "engine/run_state.h"

namespace examrun {

// "Passage      ", "Hint         ", "Graph/Table" or "None         " at
// row 2, column 55, in colour 4.
void showInfoLabel(RunState& state);
// The I key: the item's FP. file in the info window until a key.
void showInfoWindow(RunState& state);

}  // namespace examrun
