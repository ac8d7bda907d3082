// SPDX-License-Identifier: MIT
#pragma once
// A screen of text read from a file and shown unchanged, line by line.

#include <string_view>

#include "console/console.h"
#include "splash/splash_state.h"

namespace splash {

// Reads up to 25 lines of `dosName` into `table`; any further lines are
// ignored. A missing or unreadable file is a failure (53, 70, ...).
void readTextTable(std::string_view dosName, TextTable& table);

// Colour 15, each line written with a line end from the cursor down (a
// long line goes on at column 1 of the next row; the rows scroll past
// row 24), then colour 7.
void showTextTable(proctor::Console& console, const TextTable& table);

}  // namespace splash
