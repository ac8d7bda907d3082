#pragma once
// The engine's two windows over the item screen, opened and closed through
// the window layer with the run's parameter sets.

#include "engine/run_state.h"

namespace examrun {

// The two parameter sets and their shared status, colours and frame flag,
// as every run starts with them.
void FillWindowParameters(RunState& state);

// Screen rows 15-21, columns 2-69; clears error tone pending.
void OpenMessageWindow(RunState& state);
void CloseMessageWindow(RunState& state);
// Screen rows 2-24, columns 2-79.
void OpenInfoWindow(RunState& state);
void CloseInfoWindow(RunState& state);

}  // namespace examrun
