#pragma once
// The engine's two windows over the item screen.

#include "engine/run_state.h"

namespace examrun {

// Screen rows 15-21, columns 2-69; clears error tone pending.
void openMessageWindow(RunState& state);
void closeMessageWindow(RunState& state);
// Screen rows 2-24, columns 2-79.
void openInfoWindow(RunState& state);
void closeInfoWindow(RunState& state);

}  // namespace examrun
