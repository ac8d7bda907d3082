// SPDX-License-Identifier: MIT
#pragma once
// The report programs' own title centring.

#include <algorithm>

namespace proctor {

// Column 41 - L/2, one to the right of the menus' rule; an exact half
// column is rounded up, a title wider than the screen starts at column 1.
inline int centredColumnReports(int length) {
    return std::max(1, (83 - length) / 2);
}

}  // namespace proctor
