// SPDX-License-Identifier: MIT
#pragma once
// Whether a laid-out test (the DOS files the programs read) will run:
// every file it needs, each measured against PARMS.TXT and against the
// screen row it is shown on, in words for the teacher who laid it out.

#include <string>

#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

// Checks the test in `dir`; messages name its files as `shownAs`/NAME.
void checkLaidOutTest(const std::string& dir, const std::string& shownAs, Diagnostics& diagnostics);

}  // namespace itembank
