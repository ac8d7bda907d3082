// SPDX-License-Identifier: MIT
#pragma once
// The end of a section: this attempt beside the previous one.

#include "console/keys.h"
#include "engine/run_state.h"

namespace examrun {

// Draws the summary, fills the percent and average, and returns the key
// that left it.
proctor::Key showSectionSummary(RunState& state);

}  // namespace examrun
