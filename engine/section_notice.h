// SPDX-License-Identifier: MIT
#pragma once
// The section's notice file, with the items loading under it; Esc there
// goes back to the main menu.

#include "engine/run_state.h"

namespace examrun {

// Shows NOTICE.d and loads the section; false when the student leaves
// with Esc, true on any other key.
bool showSectionNotice(RunState& state);

}  // namespace examrun
