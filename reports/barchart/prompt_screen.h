// SPDX-License-Identifier: MIT
#pragma once
// The screen between loading and the graph.

#include "console/console.h"

namespace barchart {

// Shows the prompt and waits for any key.
void showPrompt(proctor::Console& console);

}  // namespace barchart
