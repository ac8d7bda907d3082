#pragma once
// The section's notice file, with the items loading under it; Esc there
// goes back to the main menu.

#include "engine/run_state.h"

namespace examrun {

// Shows NOTICE.d, loads the section, and returns when the student goes on.
void ShowSectionNotice(RunState& state);

}  // namespace examrun
