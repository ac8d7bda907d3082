// SPDX-License-Identifier: MIT
#pragma once
// What the menus, the engine and the reports draw alike: centred titles
// and the rules across the screen.

#include <algorithm>
#include <string>

#include "console/console.h"

namespace proctor {

// Title centring of the menus and the engine: column 40 - L/2. An exact
// half column is rounded up, which puts the title's middle nearer the
// screen's; a title wider than the screen starts at column 1.
inline int centredColumn(int length) {
    return std::max(1, (81 - length) / 2);
}

// A rule on `row`: 78 rule characters (205) from column 2 to column 79, in
// the current colour.
inline void writeRule(Console& console, int row) {
    console.writeAt(row, 2, std::string(78, '\xCD'));
}

// The reports' list of topics: 20 rows from column 1, then from
// kRightColumn, each name with its percentage kPercentOffset columns on.
// A name wider than kNameRoom runs into its percentage.
namespace topic_list {
constexpr int kRightColumn = 45;
constexpr int kPercentOffset = 29;
constexpr int kNameRoom = kPercentOffset - 1;
}  // namespace topic_list

}  // namespace proctor
