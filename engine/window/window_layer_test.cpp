/*
 * Tests window opening and closing at two levels. The first tests put WindowLayer between a fake
 * video service and a fake driver, to check the packed request, the status codes and the order of
 * cursor calls without a screen. The later ones run the real layer, driver and video services over
 * a test console filled with a pattern, and compare the screen with copies taken earlier. Layer
 * rows and columns count from 0 and screen cells from 1, so row 14 in an open is row 15 in a
 * check.
 */
#include "engine/window/window_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/test_support.h"

namespace examrun {
namespace {

// Video services whose mode, columns and cursor a test sets; every call is
// logged.
struct FakeVideo : VideoServices {
    Mode mode;
    // Row 10, column 5, with a visible two-line shape; tests compare against these values to see
    // that the cursor came back.
    Cursor cursor{0x0A05, 0x0607};
    std::vector<std::string> log;
    Mode getVideoMode() override { return mode; }
    Cursor getCursor(uint8_t page) override {
        log.push_back("get " + std::to_string(page));
        return cursor;
    }
    void setCursorShape(uint16_t shape) override {
        // Stored as well as logged, so the fake driver can read the shape in force during an open.
        cursor.shape = shape;
        log.push_back("shape " + std::to_string(shape));
    }
    void setCursorPosition(uint8_t page, uint16_t position) override {
        cursor.position = position;
        log.push_back("position " + std::to_string(page) + " " + std::to_string(position));
    }
};

// A driver that answers as told and keeps what it was given.
struct FakeDriver : WindowDriver {
    // Success with handle 42 unless a test says otherwise, so a 0 in the caller's handle can't
    // have come from the driver.
    Result openResult{false, 42};
    uint16_t closeResult = 0;
    int opens = 0;
    std::vector<uint16_t> closed;
    uint8_t height = 0, left = 0, width = 0;
    uint16_t length = 0;
    Request request{};
    uint16_t shapeDuringOpen = 0;
    FakeVideo* video = nullptr;
    Result open(uint8_t h, uint8_t l, uint8_t w, uint16_t len, const Request& r) override {
        ++opens;
        height = h, left = l, width = w, length = len, request = r;
        // Sampled inside the call, because the layer has restored the shape by the time open
        // returns to the test.
        if (video) shapeDuringOpen = video->cursor.shape;
        return openResult;
    }
    uint16_t close(uint16_t handle) override {
        closed.push_back(handle);
        return closeResult;
    }
};

// The layer keeps references to the two fakes, so they are declared ahead of it and live as long
// as it does.
struct Layer {
    FakeVideo video;
    FakeDriver driver;
    WindowLayer layer{video, driver};
    Layer() { driver.video = &video; }
    // Both start at 1, so a test can tell a value that was written as 0 from one left alone.
    int status = 1;
    int handle = 1;
    void open(int top, int left, int bottom, int right, int fg = 7, int bg = 0, int frame = 1) {
        layer.OpenWindow(status, handle, top, left, bottom, right, fg, bg, frame);
    }
};

// Rows 14 to 20 make a height of 7 and columns 1 to 68 a width of 68, as both ends are included.
TEST(OpenWindow, PacksTheRequestOfTheMessageWindow) {
    Layer w;
    w.open(14, 1, 20, 68);
    EXPECT_EQ(w.status, 1);  // left as it was on success
    EXPECT_EQ(w.handle, 42);
    ASSERT_EQ(w.driver.opens, 1);
    EXPECT_EQ(w.driver.height, 7);
    EXPECT_EQ(w.driver.left, 1);
    EXPECT_EQ(w.driver.width, 68);
    EXPECT_EQ(w.driver.length, 40);
    // Starts as zeros and gets only its first 19 bytes from the list, so the comparison also
    // checks that bytes 19 to 39 stay zero.
    WindowDriver::Request expected{};
    const uint8_t head[] = {0x00, 0xFF, 0x00, 0x01, 14, 1, 7, 68, 0x07, 0x07,
                            0x07, 14,   1,    20,   68, 3, 0, 79, 1};
    std::copy(std::begin(head), std::end(head), expected.begin());
    EXPECT_EQ(w.driver.request, expected);
    EXPECT_EQ(w.layer.request(), expected);
}

// Each case gives the seven inputs and then the bytes expected from them. In the first, bottom 30
// is cut to 24 and right 100 to 79, so from row 1 and column 1 the window is 24 high and 79 wide.
TEST(OpenWindow, ClampsAndPacksByTheTable) {
    struct Case {
        const char* name;
        int top, left, bottom, right, fg, bg, frame;
        uint8_t height, width, bottomByte, rightByte, attribute, frameByte;
    };
    const Case cases[] = {
        {"bottom 30 is 24, right 100 is 79", 1, 1, 30, 100, 7, 0, 1, 24, 79, 24, 79, 0x07, 1},
        {"background 1, foreground 14", 14, 1, 20, 68, 14, 1, 1, 7, 68, 20, 68, 0x1E, 1},
        {"foreground beyond 15 keeps its low bits", 14, 1, 20, 68, 31, 0, 1, 7, 68, 20, 68, 0x0F,
         1},
        {"only the low byte counts", 256 + 2, 1, 256 + 5, 10, 7, 0, 1, 4, 10, 5, 10, 0x07, 1},
        {"any non-zero frame flag is 1", 2, 2, 5, 9, 7, 0, 7, 4, 8, 5, 9, 0x07, 1},
        {"frame flag 0", 2, 2, 5, 9, 7, 0, 0, 4, 8, 5, 9, 0x07, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer w;
        w.open(c.top, c.left, c.bottom, c.right, c.fg, c.bg, c.frame);
        ASSERT_EQ(w.driver.opens, 1);
        EXPECT_EQ(w.driver.height, c.height);
        EXPECT_EQ(w.driver.width, c.width);
        EXPECT_EQ(w.driver.request[6], c.height);
        EXPECT_EQ(w.driver.request[7], c.width);
        EXPECT_EQ(w.driver.request[13], c.bottomByte);
        EXPECT_EQ(w.driver.request[14], c.rightByte);
        // The same attribute is packed three times, and all three copies must agree.
        for (int offset : {8, 9, 10}) EXPECT_EQ(w.driver.request[offset], c.attribute);
        EXPECT_EQ(w.driver.request[18], c.frameByte);
    }
}

// Covers both kinds of failure: those the layer finds itself, where the driver must not be called,
// and those the driver reports.
TEST(OpenWindow, FailuresSetStatusAndHandleZero) {
    struct Case {
        const char* name;
        uint8_t mode;
        int top, left, bottom, right;
        WindowDriver::Result driverAnswer;
        int status, opens;
    };
    // The driver stands ready to succeed with 42 in the first five cases, so a missed check would
    // show up as a handle. In the last case the carry alone marks the failure: code 0 still gives
    // status 80.
    const Case cases[] = {
        {"graphics mode 4", 4, 14, 1, 20, 68, {false, 42}, 34, 0},
        {"graphics mode 13", 13, 14, 1, 20, 68, {false, 42}, 34, 0},
        {"top equal to bottom", 3, 5, 1, 5, 68, {false, 42}, 35, 0},
        {"left equal to right", 3, 5, 9, 8, 9, {false, 42}, 35, 0},
        {"top and bottom both clamped to 24", 3, 30, 1, 40, 9, {false, 42}, 35, 0},
        {"driver error 5", 3, 14, 1, 20, 68, {true, 5}, 85, 1},
        {"driver error 0", 3, 14, 1, 20, 68, {true, 0}, 80, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer w;
        w.video.mode.mode = c.mode;
        w.driver.openResult = c.driverAnswer;
        w.open(c.top, c.left, c.bottom, c.right);
        EXPECT_EQ(w.status, c.status);
        EXPECT_EQ(w.handle, 0);
        EXPECT_EQ(w.driver.opens, c.opens);
        // The cursor is back where it was, in its shape.
        EXPECT_EQ(w.video.cursor.position, 0x0A05);
        EXPECT_EQ(w.video.cursor.shape, 0x0607);
    }
}

TEST(OpenWindow, MonochromeTextModeSevenIsText) {
    Layer w;
    w.video.mode.mode = 7;
    w.open(14, 1, 20, 68);
    EXPECT_EQ(w.handle, 42);
    // The mode goes into the request as it is, not turned into 3.
    EXPECT_EQ(w.driver.request[15], 7);
}

TEST(OpenWindow, HidesTheCursorForTheDriverAndPutsItBack) {
    Layer w;
    // A page other than 0 shows that the active page reaches both the cursor calls and the
    // request.
    w.video.mode.page = 1;
    w.open(14, 1, 20, 68);
    EXPECT_EQ(w.driver.shapeDuringOpen, 0x0605);
    EXPECT_EQ(w.driver.request[16], 1);
    // In hex: shape 0x0605 hides the cursor, position 0x0A05 puts it back, and 0x0607 is the shape
    // it had. The log fixes the order too, with the read ahead of the first change.
    const std::vector<std::string> expected = {"get 1", "shape 1541", "position 1 2565",
                                               "shape 1543"};
    EXPECT_EQ(w.video.log, expected);
}

// The cases sit on both sides of the limit: 0xFFAF + 80 just fails to wrap, 0xFFB0 wraps to
// exactly 0, and 0xFFB1 is the first code to give a status other than 0.
TEST(CloseWindow, StatusIsTheDriverCodePlus80OnlyWhenItWraps) {
    struct Case {
        uint16_t ax;
        int status;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{0xFFAF, 0}, Case{0xFFB0, 0}, Case{0xFFB1, 1},
                          Case{0xFFFF, 79}}) {
        SCOPED_TRACE(c.ax);
        Layer w;
        // Set to 1 so that an expected 0 proves CloseWindow wrote it.
        w.status = 1;
        w.driver.closeResult = c.ax;
        const int handle = 0x1234;
        w.layer.CloseWindow(w.status, handle);
        EXPECT_EQ(w.status, c.status);
        ASSERT_EQ(w.driver.closed.size(), 1u);
        EXPECT_EQ(w.driver.closed[0], 0x1234);
        EXPECT_EQ(w.video.cursor.position, 0x0A05);
        EXPECT_EQ(w.video.cursor.shape, 0x0607);
    }
}

// The real driver and video services over a console's screen.
struct OnScreen {
    // Declared before `windows`, whose initialiser already uses the console.
    proctor::testing::TestConsole test = proctor::testing::makeTestConsole("", "EXAMRUN");
    ScreenWindows windows{*test.console};
    proctor::Screen& screen() { return test.console->screen(); }
    int status = 1;
    OnScreen() {
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // Neighbouring cells differ in character and colour, so a restore that is off by
                // one row or column is noticed. Row 1, column 1 holds 'e' in colour 2.
                screen().at(row, column) =
                    proctor::Cell{static_cast<uint8_t>('a' + (row * 3 + column) % 26),
                                  static_cast<uint8_t>((row + column) % 32)};
            }
        }
        test.console->moveCursor(9, 33);
    }
    int open(int top, int left, int bottom, int right, int fg = 7, int bg = 0, int frame = 1) {
        // Not a value these tests expect back, so it would show if the layer failed to write the
        // handle.
        int handle = 99;
        windows.layer.OpenWindow(status, handle, top, left, bottom, right, fg, bg, frame);
        return handle;
    }
    void close(int handle) { windows.layer.CloseWindow(status, handle); }
};

TEST(ScreenWindowDriver, OpensBlankAndFramedAndClosesToTheSameScreen) {
    OnScreen s;
    const proctor::Screen before = s.screen();
    const int handle = s.open(14, 1, 20, 68);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(s.status, 1);
    const proctor::Screen& w = s.screen();
    // The corners lie at rows 15 and 21 and columns 2 and 69, one more than the request's 14, 20,
    // 1 and 68.
    EXPECT_EQ(w.cell(15, 2), (proctor::Cell{201, 7}));
    EXPECT_EQ(w.cell(15, 69), (proctor::Cell{187, 7}));
    EXPECT_EQ(w.cell(21, 2), (proctor::Cell{200, 7}));
    EXPECT_EQ(w.cell(21, 69), (proctor::Cell{188, 7}));
    EXPECT_EQ(w.cell(15, 30), (proctor::Cell{205, 7}));
    EXPECT_EQ(w.cell(18, 2), (proctor::Cell{186, 7}));
    // Index 2 is column 3, the first inside the frame; the width of 68 less the two sides leaves
    // 66 blanks.
    EXPECT_EQ(w.rowText(17).substr(2, 66), std::string(66, ' '));
    // Outside the rectangle nothing changed.
    EXPECT_EQ(w.cell(14, 2), before.cell(14, 2));
    // The first column past the right side, where a width one too large would show.
    EXPECT_EQ(w.cell(15, 70), before.cell(15, 70));
    EXPECT_EQ(w.cell(22, 1), before.cell(22, 1));
    EXPECT_EQ(w.cursorRow(), 9);
    EXPECT_EQ(w.cursorColumn(), 33);

    // Writes over the window's inside, so the close must restore the saved cells and not merely
    // undo what the open drew.
    s.test.console->writeAt(17, 3, "text in the window");
    // `before` was copied with the cursor at 9, 33, so it goes back there ahead of the
    // whole-screen comparison.
    s.test.console->moveCursor(9, 33);
    s.close(handle);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.screen(), before);
}

TEST(ScreenWindowDriver, UnframedWindowIsBlankInTheRequestColour) {
    OnScreen s;
    // Attribute 0x1E, but the expected cells have colour 14, since the background does not reach
    // the screen.
    s.open(2, 10, 4, 20, 14, 1, 0);
    // The loop includes the rectangle's edges, so a frame character drawn despite flag 0 would
    // fail it.
    for (int row = 3; row <= 5; ++row) {
        for (int column = 11; column <= 21; ++column) {
            EXPECT_EQ(s.screen().cell(row, column), (proctor::Cell{' ', 14}));
        }
    }
}

// The message window lies wholly inside the info window, so each of its cells has two layers
// beneath it to keep apart.
TEST(ScreenWindowDriver, StackedWindowsCloseInAnyOrder) {
    OnScreen s;
    const proctor::Screen before = s.screen();
    const int info = s.open(1, 1, 23, 78);
    s.test.console->writeAt(10, 5, "info text");
    const proctor::Screen withInfo = s.screen();
    const int message = s.open(14, 1, 20, 68);
    EXPECT_NE(info, message);
    s.close(message);
    EXPECT_EQ(s.screen(), withInfo);
    s.close(info);
    // Compares cells alone, because this test writes text without moving the cursor back
    // afterwards.
    EXPECT_EQ(s.screen().cells(), before.cells());

    // Closing the lower window first leaves the upper one showing, and the
    // upper one's close then brings back the screen under both.
    const int lower = s.open(1, 1, 23, 78);
    const int upper = s.open(14, 1, 20, 68);
    const proctor::Screen withBoth = s.screen();
    s.close(lower);
    // A corner of the upper window, which lies over the lower one: closing the lower must change
    // the upper's saved cell here and not the screen.
    EXPECT_EQ(s.screen().cell(15, 2), withBoth.cell(15, 2));
    // Covered by the lower window alone, so the close puts the original cell straight back.
    EXPECT_EQ(s.screen().cell(3, 3), before.cell(3, 3));
    s.close(upper);
    // Holds only if the lower window's saved cells were handed up; otherwise the upper's close
    // would bring back pieces of a window already closed.
    EXPECT_EQ(s.screen().cells(), before.cells());
}

TEST(ScreenWindowDriver, WindowLeftOpenDoesNotStopLaterOpens) {
    OnScreen s;
    s.open(14, 1, 20, 68);  // never closed, as when a section is left
    // Clears the cells while the first window is still on the stack, so its saved copies no longer
    // match what surrounds it.
    s.test.console->clearScreen();
    const proctor::Screen cleared = s.screen();
    // Each pass stacks a new window over the abandoned one and closes it again. It must get back
    // the cleared cells it saved itself, not the pattern the first window still holds.
    for (int i = 0; i < 100; ++i) {
        const int handle = s.open(14, 1, 20, 68);
        ASSERT_NE(handle, 0);
        s.close(handle);
        ASSERT_EQ(s.status, 0);
    }
    EXPECT_EQ(s.screen(), cleared);
}

// An equal top and bottom is refused by the layer with 35, so nothing is drawn.
TEST(ScreenWindowDriver, HandleZeroAfterAFailedOpenClosesNothing) {
    OnScreen s;
    const proctor::Screen before = s.screen();
    const int handle = s.open(5, 1, 5, 68);
    EXPECT_EQ(s.status, 35);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(s.screen(), before);
    s.close(handle);
    // The driver finds no window 0 and answers 0xFFFF, which plus 80 wraps to 79.
    EXPECT_EQ(s.status, 79);
    EXPECT_EQ(s.screen(), before);
}

// Changes the cursor's visibility on the console directly, behind the video services' back, once
// before the open and once before the close.
TEST(ScreenVideoServices, CursorShapeFollowsTheScreen) {
    OnScreen s;
    s.test.console->showCursor(false);
    const int handle = s.open(14, 1, 20, 68);
    EXPECT_FALSE(s.screen().cursorVisible());
    s.test.console->showCursor(true);
    s.close(handle);
    // At the close the remembered shape is still a hidden one. getCursor() has to replace it with
    // the visible shape, or restoring it would hide a cursor that was just shown.
    EXPECT_TRUE(s.screen().cursorVisible());
    EXPECT_EQ(s.screen().cursorRow(), 9);
}

}  // namespace
}  // namespace examrun
