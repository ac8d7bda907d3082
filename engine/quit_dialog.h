#pragma once
// Esc in the key loop: the quit dialog and the incomplete-section warning.

#include "engine/run_state.h"

namespace examrun {

// Returns only when the student declines; leaving goes on to the section
// summary and never comes back.
void QuitDialog(RunState& state);

}  // namespace examrun
