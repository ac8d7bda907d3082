// SPDX-License-Identifier: MIT
#pragma once
// EXAMRUN's run: start-up (the hand-off files, the mode, the notice and
// loading, the item screen), the items, the summary, the saving and the
// hand-off.

#include "console/console.h"
#include "engine/run_state.h"

namespace examrun {

// The whole run of the engine, ending with its one hand-off (or the end
// of the package from the error box).
void run(proctor::Console& console);

}  // namespace examrun
