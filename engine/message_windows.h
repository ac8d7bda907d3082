#pragma once
// The engine's two windows over the item screen.

#include "engine/run_state.h"

namespace examrun {

// Screen rows 15-21, columns 2-69; clears error tone pending.
void OpenMessageWindow(RunState& state);
void CloseMessageWindow(RunState& state);
// Screen rows 2-24, columns 2-79.
void OpenInfoWindow(RunState& state);
void CloseInfoWindow(RunState& state);

}  // namespace examrun
