#pragma once
// Stores a section's outcome (SECTIDX., SECTRES., SECT.NUM, in that order)
// and hands control on.

#include "console/keys.h"
#include "engine/run_state.h"

namespace examrun {

[[noreturn]] void SaveSectionResults(RunState& state, proctor::Key key);

}  // namespace examrun
