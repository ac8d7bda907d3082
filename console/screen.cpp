// SPDX-License-Identifier: MIT
#include "console/screen.h"

#include <algorithm>

#include "console/failure.h"

namespace proctor {

namespace {

constexpr uint8_t kCursorLeft = 29;

bool onScreen(int row, int column) {
    return row >= 1 && row <= Screen::kRows && column >= 1 && column <= Screen::kColumns;
}

// Rows lie one after another: (1, 1) is 0, (2, 1) is 80 and (25, 80) is 1999. There is no range
// check here.
size_t indexOf(int row, int column) {
    return static_cast<size_t>((row - 1) * Screen::kColumns + (column - 1));
}

}  // namespace

// The current colour and the cursor's visibility stay as they were, so text written after a clear
// still has the last colour set.
void Screen::clear() {
    cells_.fill(Cell{});
    cursorRow_ = 1;
    cursorColumn_ = 1;
}

void Screen::moveCursor(int row, int column) {
    // Checked before either field changes, so a refused move leaves the cursor where it was.
    if (!onScreen(row, column)) throw Failure(err::kIllegalCall);
    cursorRow_ = row;
    cursorColumn_ = column;
}

void Screen::setColour(int colour) {
    if (colour < 0 || colour > 31) throw Failure(err::kIllegalCall);
    colour_ = colour;
}

void Screen::writeText(std::string_view text) {
    for (char c : text) putChar(static_cast<uint8_t>(c));
}

void Screen::writeLine(std::string_view text) {
    writeText(text);
    lineEnd();
}

void Screen::writeNumber(long number) {
    writeText(numberForm(number));
}

uint8_t Screen::charAt(int row, int column) const {
    return cell(row, column).ch;
}

const Cell& Screen::cell(int row, int column) const {
    if (!onScreen(row, column)) throw Failure(err::kIllegalCall);
    return cells_[indexOf(row, column)];
}

Cell& Screen::at(int row, int column) {
    if (!onScreen(row, column)) throw Failure(err::kIllegalCall);
    return cells_[indexOf(row, column)];
}

std::string Screen::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= kColumns; ++column)
        text += static_cast<char>(charAt(row, column));
    return text;
}

void Screen::restoreCursor(int row, int column, bool visible) {
    // putChar indexes by the cursor without a check, so carried values are forced into range: row
    // 0 becomes 1, row 30 becomes 25.
    cursorRow_ = std::clamp(row, 1, kRows);
    cursorColumn_ = std::clamp(column, 1, kColumns);
    cursorVisible_ = visible;
}

void Screen::putChar(uint8_t ch) {
    if (ch == kCursorLeft) {
        // At column 1 the cursor stays; it does not go back to the row above.
        if (cursorColumn_ > 1) --cursorColumn_;
        return;
    }
    cells_[indexOf(cursorRow_, cursorColumn_)] = Cell{ch, static_cast<uint8_t>(colour_)};
    if (cursorColumn_ < kColumns) {
        ++cursorColumn_;
    } else {
        // The wrap comes with the character in column 80, not with the next one, so the column
        // never passes 80 and a character at (24, 80) scrolls at once.
        lineEnd();
    }
}

void Screen::lineEnd() {
    cursorColumn_ = 1;
    if (cursorRow_ < kScrollRows) {
        ++cursorRow_;
    } else if (cursorRow_ == kScrollRows) {
        scrollUp();
    }
    // Row 25 never scrolls: the cursor stays on it.
}

void Screen::scrollUp() {
    auto rowStart = [this](int row) { return cells_.begin() + static_cast<long>(indexOf(row, 1)); };
    // Rows 2-24 move to rows 1-23; the end, the start of row 25, is exclusive. The ranges overlap,
    // which a front-to-back move allows because the target starts before the source.
    std::move(rowStart(2), rowStart(kScrollRows + 1), rowStart(1));
    std::fill(rowStart(kScrollRows), rowStart(kScrollRows + 1), Cell{});
}

std::string numberForm(long number) {
    return numberText(number) + " ";
}

std::string numberText(long number) {
    if (number < 0) return "-" + std::to_string(-number);
    return " " + std::to_string(number);
}

}  // namespace proctor
