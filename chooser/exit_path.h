// SPDX-License-Identifier: MIT
#pragma once
// Leaving the package from the menu: the function keys set for the shell
// outside, then TOPSHELF; when it cannot start, the exit message ends the
// package.

#include "chooser/chooser_state.h"

namespace chooser {

[[noreturn]] void leavePackage(ChooserState& state);

// The exit handler: a cleared screen, "ZOR'" + package title + " exited."
// on row 1, an empty row 2, and the package ends with status 0.
[[noreturn]] void showExitMessage(ChooserState& state);

}  // namespace chooser
