// SPDX-License-Identifier: MIT
#pragma once
// Stores a section's outcome (SECTIDX., SECTRES., SECT.NUM, ANSWERS., in
// that order, as one change) and says where the run goes from there.

#include "console/keys.h"
#include "engine/hand_off.h"
#include "engine/run_state.h"

namespace examrun {

// `key` is the key that left the summary.
Leave saveSectionResults(RunState& state, proctor::Key key);

}  // namespace examrun
