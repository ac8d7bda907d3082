#pragma once
// Stores a section's outcome (SECTIDX., SECTRES., SECT.NUM, in that order)
// and hands control on.

#include <string>

#include "engine/run_state.h"

namespace examrun {

[[noreturn]] void SaveSectionResults(RunState& state, const std::string& key);

}  // namespace examrun
