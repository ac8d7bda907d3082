// SPDX-License-Identifier: MIT
#pragma once
// The erase of every section's results, after a question.

#include "chooser/chooser_state.h"

namespace chooser {

// Asks; "y" or "Y" erases the results of every section and sets the next
// section back to 1; any other key touches no file. Restarts the menu.
[[noreturn]] void runEraseDialog(ChooserState& state);

// Every SECTRES. file in its erased form, then SECT.NUM back to section 1.
// Each file is replaced whole; a failure retries that file and goes on.
void eraseResults(ChooserState& state);

}  // namespace chooser
