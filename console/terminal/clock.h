// SPDX-License-Identifier: MIT
#pragma once
// The monotonic clock that the terminal backend keeps time by.

namespace proctor {

// Seconds since an arbitrary start; never goes back.
double monotonicSeconds();
// Sleeps until `deadline`, or until a signal comes or `wakeFd` (when not
// -1) becomes readable; true when the deadline was reached. `watched`,
// when given, says whether `wakeFd` was watched the whole sleep and stayed
// quiet (so nothing waits on it that came before the deadline).
bool sleepUntil(double deadline, int wakeFd = -1, bool* watched = nullptr);

}  // namespace proctor
