#pragma once
// Stores a section's outcome (SECTIDX., SECTRES., SECT.NUM, in that order)
// and says where the run goes from there.

#include <string>

#include "engine/hand_off.h"
#include "engine/run_state.h"

namespace examrun {

// `key` is the key that left the summary.
Leave SaveSectionResults(RunState& state, const std::string& key);

}  // namespace examrun
