// SPDX-License-Identifier: MIT
#include "engine/window_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/test_console.h"

namespace examrun {
namespace {

using proctor::Cell;
using proctor::Screen;

// A console whose every cell differs from its neighbours, the cursor at
// row 9, column 33, and a window stack over its screen.
struct OnScreen {
    // Declared before the window stack, which is built from this console's screen; members are
    // initialised in the order they are declared.
    proctor::testing::TestConsole test = proctor::testing::makeTestConsole("", "EXAMRUN");
    WindowStack windows{test.console->screen()};
    Screen& screen() { return test.console->screen(); }
    OnScreen() {
        for (int row = 1; row <= Screen::kRows; ++row) {
            for (int column = 1; column <= Screen::kColumns; ++column) {
                // Cells side by side differ by 1 letter step and cells one above the other by 3,
                // so a cell put back one place off would show. Cell (1, 1) is 'a' + 4, which is
                // 'e', in colour 2.
                screen().at(row, column) = Cell{static_cast<uint8_t>('a' + (row * 3 + column) % 26),
                                                static_cast<uint8_t>((row + column) % 32)};
            }
        }
        test.console->moveCursor(9, 33);
    }
    int open(WindowRect rect, int fg = 7, int bg = 0, bool frame = true) {
        return windows.open(rect, fg, bg, frame);
    }
};

TEST(WindowStack, OpensBlankAndFramedAndClosesToTheSameScreen) {
    OnScreen s;
    // A copy, kept to compare with later; w below is a reference and follows the live screen.
    const Screen before = s.screen();
    const int handle = s.open({15, 2, 21, 69});
    EXPECT_NE(handle, 0);
    const Screen& w = s.screen();
    EXPECT_EQ(w.cell(15, 2), (Cell{201, 7}));
    EXPECT_EQ(w.cell(15, 69), (Cell{187, 7}));
    EXPECT_EQ(w.cell(21, 2), (Cell{200, 7}));
    EXPECT_EQ(w.cell(21, 69), (Cell{188, 7}));
    EXPECT_EQ(w.cell(15, 30), (Cell{205, 7}));
    EXPECT_EQ(w.cell(18, 2), (Cell{186, 7}));
    for (int row = 16; row <= 20; ++row) {
        // Index 0 of the row text is column 1, so 66 characters from index 2 are columns 3 to 68,
        // everything between the two side edges.
        EXPECT_EQ(w.rowText(row).substr(2, 66), std::string(66, ' ')) << row;
        for (int column = 3; column <= 68; ++column) EXPECT_EQ(w.cell(row, column).colour, 7);
    }
    // Outside the rectangle nothing changed, and the cursor stayed.
    EXPECT_EQ(w.cell(14, 2), before.cell(14, 2));
    // Columns 70 and 1 are the first ones outside the edges at 69 and 2, where an error of one
    // column would show.
    EXPECT_EQ(w.cell(15, 70), before.cell(15, 70));
    EXPECT_EQ(w.cell(22, 1), before.cell(22, 1));
    EXPECT_EQ(w.cell(15, 1), before.cell(15, 1));
    EXPECT_EQ(w.cursorRow(), 9);
    EXPECT_EQ(w.cursorColumn(), 33);

    // Text written into the open window must vanish with it, because close() puts back the cells
    // saved at opening.
    s.test.console->writeAt(17, 3, "text in the window");
    // The comparison below is of whole screens, cursor included, so the cursor goes back to where
    // the copy was taken.
    s.test.console->moveCursor(9, 33);
    s.windows.close(handle);
    EXPECT_EQ(s.screen(), before);
    EXPECT_EQ(s.windows.openWindows(), 0u);
}

// Background 1 lacks bit 3 and leaves 14 as it is; foreground 31 keeps 31 & 15 = 15; background 8
// turns 7 into 23. Without a frame the corner is a blank like the inside.
TEST(WindowStack, ColoursAndFrameAsGiven) {
    struct Case {
        const char* name;
        int fg, bg;
        bool frame;
        Cell corner, inside;
    };
    const Case cases[] = {
        {"unframed, foreground 14 on blue", 14, 1, false, {' ', 14}, {' ', 14}},
        {"foreground beyond 15 keeps its low bits", 31, 0, true, {201, 15}, {' ', 15}},
        {"background with bit 3 blinks", 7, 8, true, {201, 23}, {' ', 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnScreen s;
        s.open({3, 11, 5, 21}, c.fg, c.bg, c.frame);
        EXPECT_EQ(s.screen().cell(3, 11), c.corner);
        EXPECT_EQ(s.screen().cell(4, 15), c.inside);
    }
}

// The refused cases all fail the same test after clamping, top not above bottom or left not before
// right: rows 31 and 41 both become 25, and 9 to 6 stays upside down.
TEST(WindowStack, ClampsToTheScreenAndRefusesASliver) {
    struct Case {
        const char* name;
        WindowRect asked;
        WindowRect drawn;  // top 0: nothing opens
    };
    const Case cases[] = {
        {"bottom 30 is 25, right 100 is 80", {2, 2, 30, 100}, {2, 2, 25, 80}},
        {"top and left before the screen are 1", {-3, 0, 4, 9}, {1, 1, 4, 9}},
        {"one row", {5, 2, 5, 69}, {}},
        {"one column", {6, 10, 9, 10}, {}},
        {"top and bottom both beyond the screen", {31, 2, 41, 10}, {}},
        {"upside down", {9, 2, 6, 10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnScreen s;
        const Screen before = s.screen();
        const int handle = s.open(c.asked);
        // A refusal must leave the screen untouched, and closing the handle 0 it gave must do
        // nothing either.
        if (c.drawn.top == 0) {
            EXPECT_EQ(handle, 0);
            EXPECT_EQ(s.screen(), before);
            s.windows.close(handle);
            EXPECT_EQ(s.screen(), before);
            continue;
        }
        ASSERT_NE(handle, 0);
        EXPECT_EQ(s.screen().cell(c.drawn.top, c.drawn.left).ch, 201);
        EXPECT_EQ(s.screen().cell(c.drawn.bottom, c.drawn.right).ch, 188);
        s.windows.close(handle);
        EXPECT_EQ(s.screen(), before);
    }
}

TEST(WindowStack, StackedWindowsCloseInAnyOrder) {
    OnScreen s;
    const Screen before = s.screen();
    const int info = s.open({2, 2, 24, 79});
    s.test.console->writeAt(10, 5, "info text");
    const Screen withInfo = s.screen();
    const int message = s.open({15, 2, 21, 69});
    EXPECT_NE(info, message);
    s.windows.close(message);
    // Whole screens can be compared here, since opening and closing leave the cursor where the
    // text left it.
    EXPECT_EQ(s.screen(), withInfo);
    s.windows.close(info);
    // Only the cells are compared, because writing the info text may have left the cursor in
    // another place than before.
    EXPECT_EQ(s.screen().cells(), before.cells());

    // Closing the lower window first leaves the upper one showing, and the
    // upper one's close then brings back the screen under both.
    const int lower = s.open({2, 2, 24, 79});
    // The upper window lies wholly inside the lower one, so what it saved are the lower window's
    // cells. Closing the lower one must replace them with the original screen, or the last close
    // would bring the lower window back.
    const int upper = s.open({15, 2, 21, 69});
    const Screen withBoth = s.screen();
    s.windows.close(lower);
    EXPECT_EQ(s.screen().cell(15, 2), withBoth.cell(15, 2));
    // Cell (3, 3) is covered by the lower window alone, so it returns to the screen at once.
    EXPECT_EQ(s.screen().cell(3, 3), before.cell(3, 3));
    s.windows.close(upper);
    EXPECT_EQ(s.screen().cells(), before.cells());
    // A handle closed once closes nothing the second time.
    s.windows.close(upper);
    EXPECT_EQ(s.screen().cells(), before.cells());
}

// The forgotten window stays in the stack below each new one. Closing a new window looks only at
// windows opened after it, so the old one's saved cells, from before the clearing, never reach the
// screen.
TEST(WindowStack, WindowLeftOpenDoesNotStopLaterOpens) {
    OnScreen s;
    s.open({15, 2, 21, 69});  // never closed, as when a section is left
    s.test.console->clearScreen();
    const Screen cleared = s.screen();
    for (int i = 0; i < 100; ++i) {
        const int handle = s.open({15, 2, 21, 69});
        ASSERT_NE(handle, 0);
        s.windows.close(handle);
    }
    EXPECT_EQ(s.screen(), cleared);
}

TEST(WindowStack, CursorVisibilityIsLeftAsItWas) {
    for (bool visible : {false, true}) {
        OnScreen s;
        s.test.console->showCursor(visible);
        const int handle = s.open({15, 2, 21, 69});
        EXPECT_EQ(s.screen().cursorVisible(), visible);
        s.windows.close(handle);
        EXPECT_EQ(s.screen().cursorVisible(), visible);
        EXPECT_EQ(s.screen().cursorRow(), 9);
    }
}

// Locals are destroyed in reverse order while the exception unwinds: moved closes the inner
// window, inner has nothing to close, then outer closes its own.
TEST(Window, ClosesWithItsScopeEvenByAnExceptionAndIsLeftWhenReleased) {
    OnScreen s;
    const Screen before = s.screen();
    try {
        Window outer(s.windows, {2, 2, 24, 79}, 7, 0, true);
        Window inner(s.windows, {15, 2, 21, 69}, 7, 0, true);
        // The handle passes to moved and inner keeps 0, so the window is closed once and not
        // twice.
        Window moved = std::move(inner);
        inner.close();  // moved from: closes nothing
        EXPECT_EQ(s.windows.openWindows(), 2u);
        throw std::runtime_error("a step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s.screen(), before);
    EXPECT_EQ(s.windows.openWindows(), 0u);

    Screen shown;
    {
        Window left(s.windows, {15, 2, 21, 69}, 7, 0, true);
        shown = s.screen();
        left.release();
    }
    EXPECT_EQ(s.screen(), shown);
    // A released window is still counted in the stack, as nothing closed it; forgetting empties
    // the stack without touching the screen.
    s.windows.forgetAll();
    EXPECT_EQ(s.windows.openWindows(), 0u);
}

}  // namespace
}  // namespace examrun
