// SPDX-License-Identifier: MIT
#pragma once
// TALLY: the topic breakdown of a taken test, per section and pooled over
// all sections, weakest topic first.

#include "console/console.h"

namespace tally {

// Loads the results once, then alternates between the topic report menu
// and the chosen report until Esc runs OUTCOMES.
void run(proctor::Console& console);

}  // namespace tally
