// SPDX-License-Identifier: MIT
#pragma once
// BANKRSET: puts the drill index files A:BANKIDX.1 to A:BANKIDX.9 back in
// their fresh state (title and item count kept, no attempt recorded),
// showing a log of what it does.

#include "console/console.h"

namespace bankrset {

// The program's run: returns at the normal end (the first missing file, or
// after the ninth); ends with status 1 after the "ERROR #" line.
void run(proctor::Console& console);

}  // namespace bankrset
