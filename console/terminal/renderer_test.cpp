// SPDX-License-Identifier: MIT
#include "console/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/vterm_screen.h"

namespace proctor {
namespace {

using testing::VTermView;

// A renderer whose output goes into a terminal emulator of the given size.
struct Shown {
    // The default is the smallest terminal that holds a whole Screen; one row or column less
    // brings the notice.
    explicit Shown(int rows = 25, int columns = 80) : terminal(rows, columns) {
        // The renderer knows only the size it is told, so it must be given the emulator's own.
        renderer.resize(rows, columns);
    }
    std::string show(const Screen& screen) {
        // render() records the screen as shown before a byte is written, so its output must reach
        // the terminal, once and in order, or later diffs start from a wrong state.
        std::string bytes = renderer.render(screen);
        terminal.write(bytes);
        return bytes;
    }
    Renderer renderer;
    VTermView terminal;
};

// The cursor is hidden, so a render of this screen ends without a cursor move. Colour 15 is still
// set at the end, and the last row painted leaves the pen in it.
Screen menuLikeScreen() {
    Screen s;
    s.showCursor(false);
    s.setColour(15);
    s.moveCursor(3, 30);
    s.writeText("PRACTICE TEST MENU");
    s.setColour(7);
    s.moveCursor(4, 2);
    s.writeText(std::string(78, '\xCD'));
    for (int row = 6; row <= 12; ++row) {
        s.moveCursor(row, 10);
        s.writeText("Entry number " + std::to_string(row));
    }
    s.setColour(15);
    s.moveCursor(6, 6);
    s.writeText("-\x10");
    s.moveCursor(24, 3);
    s.writeText("Press \x11\xD9 to choose");
    return s;
}

TEST(Renderer, TerminalShowsTheScreenAfterWritesScrollAndClear) {
    Shown t;
    Screen s;
    // Nothing is known of the terminal yet, so this render clears it and paints the whole screen.
    t.show(s);
    EXPECT_EQ(t.terminal.differences(s), "") << "after the first paint";

    s = menuLikeScreen();
    t.show(s);
    EXPECT_EQ(t.terminal.differences(s), "") << "menu";

    // Every colour, blinking ones and every code.
    s.clear();
    // Four colours to a row, 20 columns apart: colour 21 goes to row 6, column 21. Values from 16
    // up blink.
    for (int colour = 0; colour < 32; ++colour) {
        s.setColour(colour);
        s.moveCursor(1 + colour / 4, 1 + (colour % 4) * 20);
        s.writeText("colour " + std::to_string(colour));
    }
    s.setColour(7);
    s.moveCursor(10, 1);
    for (int code = 0; code < 256; ++code)
        s.writeText(std::string(1, static_cast<char>(code == 29 ? 30 : code)));
    s.showCursor(true);
    t.show(s);
    EXPECT_EQ(t.terminal.differences(s), "") << "colours and codes";

    // Writing past row 24 scrolls rows 1-24; row 25 stays.
    s.moveCursor(25, 1);
    s.writeText("bottom row stays");
    s.moveCursor(20, 1);
    for (int i = 0; i < 9; ++i) s.writeLine("scrolling line " + std::to_string(i));
    t.show(s);
    EXPECT_EQ(t.terminal.differences(s), "") << "scroll";

    // Only six columns are left on the row, so the 20 characters must wrap, and from row 24 that
    // also scrolls.
    s.moveCursor(24, 75);
    s.setColour(12);
    s.writeText("wrap past the corner");
    t.show(s);
    EXPECT_EQ(t.terminal.differences(s), "") << "wrap";

    s.clear();
    s.setColour(21);
    s.moveCursor(12, 40);
    s.writeText("after clear");
    t.show(s);
    EXPECT_EQ(t.terminal.differences(s), "") << "clear";

    // No cell changes here: the render has only the cursor to hide.
    s.showCursor(false);
    t.show(s);
    EXPECT_FALSE(t.terminal.cursorVisible());
}

TEST(Renderer, RandomEditsStayInStep) {
    // Pen position and colour are tracked across renders; a slip shows up
    // as a wrong cell some frames later.
    std::mt19937 random(12345);
    Shown t;
    Screen s;
    for (int frame = 0; frame < 300; ++frame) {
        const int edits = static_cast<int>(1 + random() % 12);
        for (int e = 0; e < edits; ++e) {
            s.setColour(random() % 32);
            s.moveCursor(static_cast<int>(1 + random() % 25), static_cast<int>(1 + random() % 80));
            std::string text;
            for (auto n = 1 + random() % 6; n > 0; --n) text += static_cast<char>(random() % 256);
            s.writeText(text);
        }
        // A clear every 50th frame makes a large change, so that whole repaints take turns with
        // small diffs and the pen is followed through both.
        if (frame % 50 == 49) s.clear();
        s.showCursor(random() % 2);
        t.show(s);
        // Stop at the first bad frame, since the later ones would build on the same error.
        ASSERT_EQ(t.terminal.differences(s), "") << "frame " << frame;
    }
}

TEST(Renderer, SendsOnlyWhatChanged) {
    Shown t;
    Screen s = menuLikeScreen();
    const size_t whole = t.show(s).size();
    EXPECT_EQ(t.show(s), "") << "nothing changed";

    s.moveCursor(6, 6);
    s.setColour(7);
    // Blanks are written in whatever colour the pen has, so wiping the old marker costs no colour
    // change.
    s.writeText("  ");
    s.moveCursor(7, 6);
    s.setColour(15);
    s.writeText("-\x10");
    const std::string markerMove = t.show(s);
    EXPECT_EQ(t.terminal.differences(s), "");

    // Only the character changes; the cell keeps its colour 7. At worst that takes 8 bytes for
    // "\x1b[12;10H", 5 for "\x1b[37m" and 1 for the X: 14, within the 16 allowed below.
    s.at(12, 10).ch = 'X';
    const std::string oneCell = t.show(s);
    EXPECT_EQ(t.terminal.differences(s), "");
    EXPECT_LE(oneCell.size(), 16u) << oneCell;
    EXPECT_LE(markerMove.size(), 30u) << markerMove;
    EXPECT_GT(whole, 20 * oneCell.size());
}

// Moves from where the last change left the pen take the shortest form:
// the clock's second is a backspace and a digit, not a position.
TEST(Renderer, ShortMovesGoFromWhereThePenStands) {
    struct Step {
        int row, column;
        size_t most;  // bytes, the changed character included
    };
    // The order matters, as each step starts one column right of the cell before it. Only the
    // first pays for a colour, because the pen then stays at 7. Writing column 80 makes the pen's
    // place unknown, so the fourth step needs "\x1b[18;77H" and its digit, 9 bytes.
    const Step steps[] = {
        {17, 77, 14},  // a position and a colour: the menu's pen was white
        {17, 77, 2},   // back one: "\b"
        {17, 80, 4},   // along the row: the two cells between written again
        {18, 77, 9},   // after the last column the pen's place is unknown
        {19, 77, 3},   // down one, back one: "\n\b"
        {17, 77, 6},   // up two: "\x1b[2A\b"
        {17, 70, 5},   // back seven: "\x1b[8D"
        {5, 10, 8},    // far away: a position
        {5, 1, 2},     // the row's start: "\r"
    };
    Shown t;
    Screen s = menuLikeScreen();
    s.setColour(7);
    s.moveCursor(17, 72);
    s.writeText(" 1 :15   ");
    t.show(s);
    // The digit changes with each step, because writing the same one into a cell again would send
    // nothing.
    char next = '0';
    for (const Step& step : steps) {
        s.at(step.row, step.column).ch = static_cast<uint8_t>(next);
        next = next == '9' ? '0' : static_cast<char>(next + 1);
        const std::string bytes = t.show(s);
        EXPECT_LE(bytes.size(), step.most) << step.row << "," << step.column << " " << bytes;
        ASSERT_EQ(t.terminal.differences(s), "") << step.row << "," << step.column;
    }
    s.clear();
    for (int row = 1; row <= 24; ++row) s.writeLine(std::string(79, 'a'));
    t.show(s);
    s.clear();
    // rfind with position 0 tests the start of the string. The pen was left at colour 7, so
    // paintWhole() leaves out its reset, and the hidden cursor puts nothing before the clear.
    EXPECT_EQ(t.show(s).rfind("\x1b[2J", 0), 0u) << "a plain pen needs no reset before a clear";
    EXPECT_EQ(t.terminal.differences(s), "");
}

TEST(Renderer, BlankCellsOfAnyColourLookAlike) {
    Shown t;
    Screen s;
    // writeText() below moves the cursor; if it were visible, the render would send a move even
    // with no cell to paint.
    s.showCursor(false);
    t.show(s);
    s.setColour(12);
    s.moveCursor(5, 5);
    s.writeText("     ");
    EXPECT_EQ(t.show(s), "");
}

TEST(Renderer, ClearingAFullScreenRepaintsInsteadOfDiffing) {
    Shown t;
    Screen s;
    // A different letter on neighbouring rows lets a row painted in the wrong place show up.
    for (int row = 1; row <= 24; ++row)
        s.writeLine(std::string(79, static_cast<char>('a' + row % 26)));
    t.show(s);
    s.clear();
    const std::string bytes = t.show(s);
    // Blanking over a thousand cells one by one takes at least a byte each, while the clear and
    // home take 7, or 17 with the colour reset.
    EXPECT_LT(bytes.size(), 40u);
    EXPECT_EQ(t.terminal.differences(s), "");
}

TEST(Renderer, SmallTerminalGetsTheNoticeAndGrowingRepaints) {
    Shown t(24, 79);
    Screen s = menuLikeScreen();
    t.show(s);
    EXPECT_EQ(t.terminal.rowText(1).substr(0, 40), Renderer::noticeText(24, 79).substr(0, 40));
    for (int row = 2; row <= 24; ++row)
        EXPECT_EQ(t.terminal.rowText(row).find_first_not_of(' '), std::string::npos)
            << "row " << row;
    // The screen is still kept for later, though no bytes are sent.
    EXPECT_EQ(t.show(s), "") << "the notice stands until the size changes";

    t.terminal.resize(30, 100);
    // The new size drops the notice and what was known of the terminal, so the next render starts
    // with a clear. That clear covers the whole terminal, which is why rows 26 to 30 come out
    // blank.
    t.renderer.resize(30, 100);
    t.show(s);
    EXPECT_EQ(t.terminal.differences(s), "");
    for (int row = 26; row <= 30; ++row)
        EXPECT_EQ(t.terminal.rowText(row), std::string(80, ' ')) << row;
}

// The screen drawn last, while the notice stood in its place or after the
// terminal was drawn over, is the one a repaint shows.
TEST(Renderer, RepaintShowsTheLastScreenRendered) {
    Shown t;
    t.show(menuLikeScreen());
    t.terminal.resize(24, 79);
    t.renderer.resize(24, 79);
    Screen later = menuLikeScreen();
    later.moveCursor(20, 4);
    later.writeText("drawn while too small");
    // Visibility belongs to the kept screen, so the repaint must also bring back the cursor that
    // the notice hid.
    later.showCursor(true);
    // This sends the notice but keeps `later`, which repaint() draws below without being given a
    // screen.
    t.show(later);
    t.terminal.resize(25, 80);
    t.renderer.resize(25, 80);
    t.terminal.write(t.renderer.repaint());
    EXPECT_EQ(t.terminal.differences(later), "");

    t.terminal.write("\x1b[2J");
    t.renderer.forgetShown();
    // forgetShown() drops the size as well, so it is told again; the kept screen survives.
    t.renderer.resize(25, 80);
    t.terminal.write(t.renderer.repaint());
    EXPECT_EQ(t.terminal.differences(later), "") << "drawn over, then repainted";
}

TEST(Renderer, ShownStateLetsTheNextProgramSendNothing) {
    Shown t;
    Screen s = menuLikeScreen();
    t.show(s);
    Renderer next;
    // The size, pen position, colour and cursor state come with shown(), but the cells do not, so
    // the screen is passed beside it. `next` needs no resize(), which would force a repaint.
    next.setShown(t.renderer.shown(), s);
    EXPECT_EQ(next.render(s), "");
    s.moveCursor(8, 10);
    s.writeText("changed");
    // The second renderer's moves start from the pen the first one left, on the same terminal.
    t.terminal.write(next.render(s));
    EXPECT_EQ(t.terminal.differences(s), "");
}

TEST(Renderer, ColoursInPcOrder) {
    struct Case {
        int colour;
        const char* sgr;
    } cases[] = {{0, "30"},  {1, "34"},    {2, "32"},    {3, "36"},   {4, "31"},  {5, "35"},
                 {6, "33"},  {7, "37"},    {8, "90"},    {9, "94"},   {12, "91"}, {14, "93"},
                 {15, "97"}, {16, "30;5"}, {21, "35;5"}, {31, "97;5"}};
    // The low three bits swap blue and red: 1 gives 34 and 4 gives 31. Bit 8 moves the base from
    // 30 to 90 and bit 16 adds ";5", so 31 = 16 + 8 + 7 gives "97;5".
    for (const Case& c : cases) EXPECT_EQ(sgrColour(c.colour), c.sgr) << c.colour;
}

}  // namespace
}  // namespace proctor
