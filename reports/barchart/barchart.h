// SPDX-License-Identifier: MIT
#pragma once
// BARCHART: one bar per section showing its share of items answered
// correctly.

#include "console/console.h"

namespace barchart {

// Loads, prompts, draws the graph, and after a key runs OUTCOMES. Any
// failure ends the program.
void run(proctor::Console& console);

}  // namespace barchart
