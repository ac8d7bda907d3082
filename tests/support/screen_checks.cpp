// SPDX-License-Identifier: MIT
#include "tests/support/screen_checks.h"

namespace proctor::testing {

// Reads rows and colours out of a Screen, builds the 80-column rows they are compared with, and
// words the failures. Rows and columns count from 1 here, while the strings taken from them count
// from 0. rowReads and sameScreen return a gtest result instead of asserting, so a test can also
// check that they fail.
std::string textAt(const Screen& screen, int row, int column, int length) {
    return screen.rowText(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

bool colourAt(const Screen& screen, int row, int column, int length, int colour) {
    for (int c = column; c < column + length; ++c) {
        if (screen.cell(row, c).colour != colour) return false;
    }
    return true;
}

std::string coloursOf(const Screen& screen, int row) {
    std::string colours;
    for (int c = 1; c <= Screen::kColumns; ++c) {
        const int colour = screen.cell(row, c).colour;
        // Colours past 9 go on as letters: 12 gives 'c' ('a' + 2), 31 gives 'v'.
        colours += static_cast<char>(colour < 10 ? '0' + colour : 'a' + colour - 10);
    }
    return colours;
}

std::string padded(const std::string& text) {
    std::string row = text;
    // resize also cuts: text longer than a row loses its end.
    row.resize(Screen::kColumns, ' ');
    return row;
}

std::string rowOf(const std::vector<std::pair<int, std::string>>& parts) {
    std::string text(Screen::kColumns, ' ');
    // Parts are laid down in order, a later one over an earlier one. A part that runs past the
    // last column makes the string longer than a row, so it can no longer equal one.
    for (const auto& [column, part] : parts) text.replace(column - 1, part.size(), part);
    return text;
}

::testing::AssertionResult rowReads(const Screen& screen, int row, const std::string& text) {
    const std::string actual = screen.rowText(row);
    if (actual == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "row " << row << " reads\n  [" << actual << "]\nnot\n  [" << text << "]";
}

::testing::AssertionResult sameScreen(const Screen& actual, const Screen& expected) {
    std::string differences;
    for (int row = 1; row <= Screen::kRows; ++row) {
        if (actual.rowText(row) != expected.rowText(row)) {
            differences += "row " + std::to_string(row) + " reads\n  [" + actual.rowText(row) +
                           "]\nnot\n  [" + expected.rowText(row) + "]\n";
        } else if (coloursOf(actual, row) != coloursOf(expected, row)) {
            // Colours are compared only where the texts agree, so a row gives at most one entry.
            differences += "row " + std::to_string(row) + " has colours\n  [" +
                           coloursOf(actual, row) + "]\nnot\n  [" + coloursOf(expected, row) +
                           "]\n";
        }
    }
    // The position counts even when both cursors are hidden.
    if (actual.cursorRow() != expected.cursorRow() ||
        actual.cursorColumn() != expected.cursorColumn() ||
        actual.cursorVisible() != expected.cursorVisible()) {
        differences += "the cursor differs\n";
    }
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences;
}

}  // namespace proctor::testing
