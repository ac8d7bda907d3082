#pragma once
// The items of the section one after another, each through its states:
// answering, then in Tutor mode a second attempt and reviewing.

#include "engine/run_state.h"

namespace examrun {

// Runs from the end of start-up until the section summary takes over.
[[noreturn]] void RunItemLoop(RunState& state);

}  // namespace examrun
