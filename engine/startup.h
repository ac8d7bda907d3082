#pragma once
// EXAMRUN from its start to the first item: parameters, error handling,
// the hand-off files, the mode, the notice and loading, the item screen.

#include "console/console.h"

namespace examrun {

// The whole run of the engine, ending with its one hand-off (or the end
// of the package from the error box).
void run(proctor::Console& console);

}  // namespace examrun
