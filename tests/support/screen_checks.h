// SPDX-License-Identifier: MIT
#pragma once
// Checks of screens by their cells, and the rows they are compared with:
// EXPECT_TRUE(rowReads(screen, 17, rowOf({{3, "Press any key"}}))).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"

namespace proctor::testing {

// `length` characters of `row` from `column`, as bytes.
std::string textAt(const Screen& screen, int row, int column, int length);
// Every one of `length` cells from (row, column) has `colour`.
bool colourAt(const Screen& screen, int row, int column, int length, int colour);
// The colours of a row, one character a cell as in the transcript: '7', 'f'.
std::string coloursOf(const Screen& screen, int row);

// `text` padded with spaces to a whole row.
std::string padded(const std::string& text);
// A whole row holding (column, text) parts on spaces.
std::string rowOf(const std::vector<std::pair<int, std::string>>& parts);

// Row `row` reads exactly `text` (a whole row); the failure shows both.
::testing::AssertionResult rowReads(const Screen& screen, int row, const std::string& text);
// The two screens hold the same cells; the failure names each row that
// differs, with both versions of its text or colours.
::testing::AssertionResult sameScreen(const Screen& actual, const Screen& expected);

}  // namespace proctor::testing
