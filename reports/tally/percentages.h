#pragma once
// The topic report's arithmetic: rounded percentages and the order from
// the weakest category to the strongest.

#include "console/console.h"
#include "reports/tally/tally_state.h"

namespace tally {

// 100 x part / whole plus one half, rounded down (2 of 3 is 67, 1 of 8 is
// 13). The division is in single precision; the product never overflows.
// A whole of 0 is failure 11.
int roundedPercent(int part, int whole);

// Fills order[1..categoryCount] with the category numbers ascending by
// percent; equal percentages keep category order. Every category takes
// part, shown or not.
void sortByPercent(TallyState& state);

// The sort with its message and pause, as each report does it.
void sortWithMessage(proctor::Console& console, TallyState& state);

}  // namespace tally
