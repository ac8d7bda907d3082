// SPDX-License-Identifier: MIT
#pragma once
// The 25 x 80 text screen as data: cells, cursor and current colour, with
// the writing rules every program relies on. No I/O: backends show it,
// tests read it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace proctor {

struct Cell {
    uint8_t ch = ' ';    // code page 437
    uint8_t colour = 7;  // 0-15, plus 16 for blinking
    bool operator==(const Cell&) const = default;
};

class Screen {
  public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;
    // Rows 1-24 scroll; row 25 is reached only by moving there.
    static constexpr int kScrollRows = 24;

    Screen() { clear(); }

    // Every cell a space in colour 7; cursor to row 1, column 1.
    void clear();
    // Rows and columns count from 1; outside the screen is failure 5.
    void moveCursor(int row, int column);
    void setColour(int colour);  // 0-31, else failure 5
    void showCursor(bool on) { cursorVisible_ = on; }

    // Writes bytes at the cursor in the current colour. After column 80 the
    // cursor goes on at column 1 of the next row; on row 24 that scrolls
    // rows 1-24 up. Character 29 moves the cursor one column left instead
    // of being written.
    void writeText(std::string_view text);
    // writeText, then the cursor to column 1 of the next row (scrolling on
    // row 24; row 25 never scrolls: the cursor stays on it).
    void writeLine(std::string_view text);
    // Sign position (space or "-"), digits, one trailing space.
    void writeNumber(long number);

    // Character code shown at (row, column); failure 5 outside the screen.
    uint8_t charAt(int row, int column) const;
    const Cell& cell(int row, int column) const;
    // The characters of one row as bytes (80 of them).
    std::string rowText(int row) const;

    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    bool cursorVisible() const { return cursorVisible_; }
    int colour() const { return colour_; }

    // Raw access for backends, window save/restore and carried state.
    Cell& at(int row, int column);  // failure 5 outside the screen
    const std::array<Cell, kRows * kColumns>& cells() const { return cells_; }
    std::array<Cell, kRows * kColumns>& cells() { return cells_; }
    // Places the cursor without the range check (carried state).
    void restoreCursor(int row, int column, bool visible);

    bool operator==(const Screen&) const = default;

  private:
    void putChar(uint8_t ch);
    void lineEnd();
    void scrollUp();

    std::array<Cell, kRows * kColumns> cells_{};
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorVisible_ = true;
    int colour_ = 7;
};

// "1" -> " 1 ", -3 -> "-3 ": the number form of every screen and file.
std::string numberForm(long number);
// The number form without its trailing space: " 1".
std::string numberText(long number);

}  // namespace proctor
