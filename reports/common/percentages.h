// SPDX-License-Identifier: MIT
#pragma once
// The reports' arithmetic: rounded percentages and the order from the
// weakest category to the strongest. The topic report and the class
// results both count by it, so a class's percentages are the player's.

#include <array>

#include "console/console.h"
#include "reports/common/results_loader.h"

namespace proctor {

// 100 x part / whole plus one half, rounded down (2 of 3 is 67, 1 of 8 is
// 13). The division is in single precision; the product never overflows.
// A whole of 0 is failure 11.
int roundedPercent(int part, int whole);

// Per category 1..45 of a report: its percentage (-1 leaves a category out
// of the composite), and the category numbers, weakest first.
struct TopicPercents {
    std::array<int, ResultsTable::kMaxCategories + 1> percent{};
    std::array<int, ResultsTable::kMaxCategories + 1> order{};
};

// Fills order[1..categoryCount] with the category numbers ascending by
// percent; equal percentages keep category order. Every category takes
// part, shown or not.
void sortByPercent(TopicPercents& topics, int categoryCount);

// The sort with its message and pause, as each report does it.
void sortWithMessage(Console& console, TopicPercents& topics, int categoryCount);

}  // namespace proctor
