// SPDX-License-Identifier: MIT
#pragma once
// The refusal when the reports are asked for before every section is taken.

#include "chooser/chooser_state.h"

namespace chooser {

// Shows the screen, waits for any key and restarts the menu.
[[noreturn]] void showNotCompletedScreen(ChooserState& state);

}  // namespace chooser
