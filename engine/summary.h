#pragma once
// The end of a section: this attempt beside the previous one.

#include "engine/run_state.h"

namespace examrun {

// Draws the summary, waits for a key and saves the results with it; ends
// by a hand-off.
[[noreturn]] void ShowSectionSummary(RunState& state);

}  // namespace examrun
