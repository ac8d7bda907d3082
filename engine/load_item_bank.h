// SPDX-License-Identifier: MIT
#pragma once
// Loading a section into memory: SECTIDX.d and SECTDAT.d, read once while
// the section's notice is on screen, with a progress message per item.

#include "engine/run_state.h"

namespace examrun {

// Fills state.bank (index, items) and state.tallies.categoryAvailable
// from the two files of `sectionNumber`. Each file is read as one step under
// the error handler; a retried data step starts the data file afresh.
void loadItemBank(RunState& state, int sectionNumber);

}  // namespace examrun
