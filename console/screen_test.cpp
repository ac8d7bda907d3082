// SPDX-License-Identifier: MIT
#include "console/screen.h"

#include <gtest/gtest.h>

#include "console/failure.h"

namespace proctor {
namespace {

// For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is "".
std::string trimmedRow(const Screen& s, int row) {
    std::string text = s.rowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ScreenTest, WritesAtCursorInCurrentColour) {
    Screen s;
    s.moveCursor(3, 10);
    s.setColour(15);
    s.writeText("Hi");
    EXPECT_EQ(s.cell(3, 10), (Cell{'H', 15}));
    EXPECT_EQ(s.cell(3, 11), (Cell{'i', 15}));
    EXPECT_EQ(s.cursorRow(), 3);
    EXPECT_EQ(s.cursorColumn(), 12);
}

// "a" and "b" fill columns 79 and 80, "b" wraps the cursor to (6, 1), and "c" leaves it in column
// 2.
TEST(ScreenTest, WrapsAfterColumn80ToNextRow) {
    Screen s;
    s.moveCursor(5, 79);
    s.writeText("abc");
    EXPECT_EQ(s.charAt(5, 79), 'a');
    EXPECT_EQ(s.charAt(5, 80), 'b');
    EXPECT_EQ(s.charAt(6, 1), 'c');
    EXPECT_EQ(s.cursorRow(), 6);
    EXPECT_EQ(s.cursorColumn(), 2);
}

// The scroll loses "top", takes "second" to row 1 and "last" to row 23, and blanks row 24 for the
// cursor, while row 25 keeps its text.
TEST(ScreenTest, LineEndOnRow24ScrollsRows1To24Only) {
    Screen s;
    s.moveCursor(1, 1);
    s.writeText("top");
    s.moveCursor(2, 1);
    s.writeText("second");
    s.moveCursor(25, 1);
    s.writeText("row 25");
    s.moveCursor(24, 1);
    s.writeLine("last");
    EXPECT_EQ(trimmedRow(s, 1), "second");
    EXPECT_EQ(trimmedRow(s, 23), "last");
    EXPECT_EQ(trimmedRow(s, 24), "");
    EXPECT_EQ(trimmedRow(s, 25), "row 25");
    EXPECT_EQ(s.cursorRow(), 24);
    EXPECT_EQ(s.cursorColumn(), 1);
}

// "x" fills (24, 80) and the wrap scrolls it to row 23 before "y" is written at (24, 1).
TEST(ScreenTest, WrapOnRow24ScrollsAsALineEndDoes) {
    Screen s;
    s.moveCursor(1, 1);
    s.writeText("gone");
    s.moveCursor(24, 80);
    s.writeText("xy");
    EXPECT_EQ(s.charAt(23, 80), 'x');
    EXPECT_EQ(s.charAt(24, 1), 'y');
    EXPECT_EQ(trimmedRow(s, 1), "");
}

TEST(ScreenTest, Row25NeverScrolls) {
    Screen s;
    s.moveCursor(24, 1);
    s.writeText("above");
    s.moveCursor(25, 1);
    // The 80th character already returns the cursor to column 1 of row 25; the empty line after it
    // must neither scroll nor erase anything.
    s.writeText(std::string(80, '='));
    s.writeLine("");
    EXPECT_EQ(trimmedRow(s, 24), "above");
    EXPECT_EQ(s.rowText(25), std::string(80, '='));
    EXPECT_EQ(s.cursorRow(), 25);
}

TEST(ScreenTest, Character29MovesCursorLeft) {
    Screen s;
    s.moveCursor(7, 2);
    // " 5 " takes columns 2-4 and leaves the cursor at 5; character 29 steps back to 4, where the
    // comma replaces the trailing space.
    s.writeNumber(5);
    s.writeText("\x1d,");
    EXPECT_EQ(trimmedRow(s, 7), "  5,");
}

TEST(ScreenTest, NumberForms) {
    struct Case {
        long number;
        const char* form;
        const char* text;
    };
    const Case cases[] = {
        {1, " 1 ", " 1"}, {-3, "-3 ", "-3"}, {0, " 0 ", " 0"}, {25, " 25 ", " 25"}};
    for (const Case& c : cases) {
        EXPECT_EQ(numberForm(c.number), c.form) << c.number;
        EXPECT_EQ(numberText(c.number), c.text) << c.number;
    }
}

TEST(ScreenTest, ClearBlanksEveryCellAndHomesCursor) {
    Screen s;
    // A colour other than 7 is set first, to show that clear blanks in colour 7 and not in the
    // current colour.
    s.setColour(15);
    s.moveCursor(10, 10);
    s.writeText("x");
    s.clear();
    EXPECT_EQ(s.cell(10, 10), (Cell{' ', 7}));
    EXPECT_EQ(s.cursorRow(), 1);
    EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ScreenTest, PositionsOutsideTheScreenAreFailure5) {
    Screen s;
    // One step beyond each edge: above row 1, below row 25, left of column 1 and right of column
    // 80.
    const std::pair<int, int> outside[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
    for (auto [row, column] : outside) {
        try {
            s.moveCursor(row, column);
            // Reached only when moveCursor did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << row << "," << column;
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), 5);
        }
        // Reading has a range check of its own, in cell, so it is tried apart from moving.
        EXPECT_THROW(s.charAt(row, column), Failure);
    }
    EXPECT_THROW(s.setColour(32), Failure);
}

}  // namespace
}  // namespace proctor
