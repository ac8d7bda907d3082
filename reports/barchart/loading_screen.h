// SPDX-License-Identifier: MIT
#pragma once
// The loading screen: the category records of every section, with the
// section being read shown in the message.

#include "console/console.h"
#include "reports/barchart/barchart_state.h"

namespace barchart {

// Reads the parameters, the test number and the results; any failure ends
// the program.
void loadWithProgress(proctor::Console& console, BarchartState& state);

}  // namespace barchart
