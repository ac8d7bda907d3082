// SPDX-License-Identifier: MIT
#pragma once
// The items-missed pages: a fixed frame, then one page per section with
// the numbers of the items missed in it.

#include <array>

#include "console/console.h"
#include "reports/common/results_loader.h"
#include "reports/errata/errata_state.h"

namespace errata {

// Clears the screen and draws the rules, the heading and the key hint.
void drawMissedFrame(proctor::Console& console);

// The list of one section from row 7, column 2, colour 15: each number after
// a space and followed by a comma, no comma after the last, a 111 Hz tone
// each; "None" at row 7, column 4 when there is no number. A number that
// would not fit whole before column 80 starts the next row at column 2;
// rows 7-9 hold all 45 entries.
void writeMissedList(proctor::Console& console,
                     const std::array<int, proctor::ResultsTable::kMaxMissed + 1>& missed);

// Shows section `section`'s page and waits for a key: false on Esc, true
// (rows 7-9 blanked) on any other key.
bool showMissedPage(proctor::Console& console, const ErrataState& state, int section);

}  // namespace errata
