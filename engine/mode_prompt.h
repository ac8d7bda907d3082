#pragma once
// "Take test section # n in which mode?": Test, Tutor, or back to the menu.

#include "engine/run_state.h"

namespace examrun {

// Sets the mode and returns true on 1 or 2; Esc runs the main menu; any
// other key returns false, and the caller reads its files again.
bool ModePrompt(RunState& state);

}  // namespace examrun
