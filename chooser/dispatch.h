// SPDX-License-Identifier: MIT
#pragma once
// What a confirmed menu entry does: entry 1 takes the test, entry 2 goes to
// the reports, each only when the test's state allows it; every later entry
// erases the results.

#include "chooser/chooser_state.h"

namespace chooser {

// Does not return: a hand-off, a refusal screen or the erase dialog, each
// ending in a hand-off.
[[noreturn]] void dispatchEntry(ChooserState& state, int entry);

// The first record of SECT.NUM: the section to take next.
double readNextSection(const ChooserState& state);

}  // namespace chooser
