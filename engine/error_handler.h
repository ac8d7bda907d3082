// SPDX-License-Identifier: MIT
#pragma once
// The engine's handler for every failure after start-up: a box in the
// message window, then Esc ends the package, any other key retries.

#include "console/failure.h"
#include "engine/run_state.h"

namespace examrun {

// Returns to retry the failed step, or ends the program on Esc.
void handleRuntimeError(RunState& state, const proctor::Failure& failure, int location);
// Sets state.errorHandler to HandleRuntimeError.
void armErrorHandler(RunState& state);

}  // namespace examrun
