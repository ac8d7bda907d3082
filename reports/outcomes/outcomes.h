// SPDX-License-Identifier: MIT
#pragma once
// OUTCOMES: the reports menu of a taken test.

#include "console/console.h"

namespace outcomes {

// Reads PARMS.TXT, arms the error screen over the menu, sets the menu keys
// and shows the menu until a report or CHOOSER is started.
void run(proctor::Console& console);

}  // namespace outcomes
