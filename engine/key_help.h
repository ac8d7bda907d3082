#pragma once
// The key-help lines of row 23, one for each item state.

#include "engine/run_state.h"

namespace examrun {

// Fills keyHelpLines[1..3] (73 characters each) around the Enter glyph.
void BuildKeyHelpLines(RunState& state);

}  // namespace examrun
