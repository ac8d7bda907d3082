// SPDX-License-Identifier: MIT
#pragma once
// ERRATA: the numbers of the items missed, one page per section.

#include "console/console.h"

namespace errata {

// Loads the results, then pages through the sections; Esc on a page, or a
// key after the last one, runs OUTCOMES.
void run(proctor::Console& console);

}  // namespace errata
