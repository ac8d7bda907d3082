// SPDX-License-Identifier: MIT
#pragma once
// The refusal when the test is taken again before its results are erased.

#include "chooser/chooser_state.h"

namespace chooser {

// Shows the screen, waits for any key and restarts the menu.
[[noreturn]] void showAlreadyCompletedScreen(ChooserState& state);

}  // namespace chooser
