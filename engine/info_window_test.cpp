// SPDX-License-Identifier: MIT
#include "engine/info_window.h"

#include <gtest/gtest.h>

#include "engine/engine_test_fixture.h"

namespace examrun {
namespace {

using proctor::testing::colourAt;
using proctor::testing::textAt;
using testing::EngineState;

// Drives the info label and info window against a scripted console and compares single screen
// cells. The tests give a bank item an info code, call showInfoLabel or showInfoWindow directly,
// and read the text, colours, sounds and clock left behind. The window is gone once the call
// returns, so its contents are read from screensAtKeys, the screens recorded at each key.
// recordScreensAtKeys therefore has to be called before the window opens.
void setInfoCode(EngineState& run, int item, int code) {
    // Item numbers count from 1 and the vector from 0, so item 5 is entry 4. An item outside the
    // bank makes at() throw.
    run.state.bank.items.at(static_cast<size_t>(item - 1)).infoCode = code;
}

TEST(ShowInfoLabel, NamesTheKindByCodeRange) {
    // The cases sit on the edges of the ranges: 1 and 199 for the first Passage range, 200 and 399
    // for Hint, 500 and up for Passage again. Codes 400 to 499 have their own test because that
    // label is shorter.
    const struct {
        int code;
        const char* label;
    } cases[] = {
        {0, "None         "},   {1, "Passage      "},    {199, "Passage      "},
        {200, "Hint         "}, {250, "Hint         "},  {399, "Hint         "},
        {500, "Passage      "}, {1234, "Passage      "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh state for each case, so a label left by the case before cannot satisfy the
        // check.
        EngineState run("", testing::endingSection());
        setInfoCode(run, 1, c.code);
        showInfoLabel(run.state);
        EXPECT_EQ(textAt(run.screen(), 2, 55, 13), c.label);
        EXPECT_TRUE(colourAt(run.screen(), 2, 55, 13, 4));
        // The label is drawn in colour 4, but the console must be back at 7 for whatever is
        // written next.
        EXPECT_EQ(run.screen().colour(), 7);
    }
}

TEST(ShowInfoLabel, GraphTableLeavesTheTwoCellsAfterIt) {
    for (int code : {400, 499}) {
        EngineState run("", testing::endingSection());
        // "Graph/Table" has 11 characters and fills columns 55 to 65, so the last two of the 13
        // label cells, 66 and 67, must keep what stood there.
        run.console().writeAt(2, 66, "XY");
        setInfoCode(run, 1, code);
        showInfoLabel(run.state);
        EXPECT_EQ(textAt(run.screen(), 2, 55, 13), "Graph/TableXY");
    }
}

// The Hint label is drawn first so that there is something to keep; a code below zero must neither
// replace nor blank it.
TEST(ShowInfoLabel, NegativeCodeKeepsThePreviousLabel) {
    EngineState run("", testing::endingSection());
    setInfoCode(run, 1, 250);
    showInfoLabel(run.state);
    setInfoCode(run, 1, -3);
    showInfoLabel(run.state);
    EXPECT_EQ(textAt(run.screen(), 2, 55, 13), "Hint         ");
}

TEST(ShowInfoWindow, OpensTheMaterialFileOfTheCode) {
    // A code below 1000 names its file in full and without padding, as 7 gives FP.7. From a
    // four-digit code only the last three digits count, with their zeros kept: 1234 gives FP.234
    // and 1005 gives FP.005.
    const struct {
        int code;
        const char* file;
    } cases[] = {{7, "FP.7"}, {45, "FP.45"}, {250, "FP.250"}, {1234, "FP.234"}, {1005, "FP.005"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EngineState run("x", testing::endingSection());
        run.recordScreensAtKeys();
        // The file holds its own name as text, so the line in the window tells which file was
        // opened.
        proctor::testing::writeFile(run.dataFile(c.file), proctor::testing::dosText({c.file}));
        setInfoCode(run, 1, c.code);
        showInfoWindow(run.state);
        // One key means one recorded screen. This is an ASSERT because the next check indexes the
        // first screen.
        ASSERT_EQ(run.screensAtKeys.size(), 1u);
        EXPECT_EQ(textAt(run.screensAtKeys[0], 4, 3, 8),
                  std::string(c.file) + std::string(8 - std::string(c.file).size(), ' '));
        EXPECT_TRUE(run.sounds().empty());  // no error box
    }
}

TEST(ShowInfoWindow, ShowsTheLinesInTheWindowAndPutsTheScreenBack) {
    EngineState run("x", testing::endingSection());
    testing::fillItemScreen(run.console());
    run.console().moveCursor(9, 7);
    // A copy of the filled screen, taken before the window opens, to compare cell by cell once it
    // has closed.
    const proctor::Screen before = run.screen();
    run.recordScreensAtKeys();
    proctor::testing::writeFile(run.dataFile("FP.12"),
                                proctor::testing::dosText({"First line", "Second", "Third"}));
    // Number 5 must turn up in the window's title, and the code is set on item 5 alone, so the
    // window has to look up the current item and not the first.
    run.state.item.number = 5;
    run.state.item.presented = 5;
    setInfoCode(run, 5, 12);

    showInfoWindow(run.state);

    const proctor::Screen& window = run.screensAtKeys.at(0);
    EXPECT_EQ(textAt(window, 2, 3, 27), "Info Window - Question # 5 ");
    EXPECT_TRUE(colourAt(window, 2, 3, 27, 4));
    EXPECT_EQ(textAt(window, 24, 3, 33), "Press any key to see question ...");
    EXPECT_TRUE(colourAt(window, 24, 3, 33, 4));
    EXPECT_EQ(textAt(window, 4, 3, 12), "First line  ");
    EXPECT_EQ(textAt(window, 5, 3, 7), "Second ");
    EXPECT_EQ(textAt(window, 6, 3, 6), "Third ");
    EXPECT_TRUE(colourAt(window, 4, 3, 10, 15));
    // Three lines of text use rows 4 to 6; the rest of the text area, down to row 23, must be
    // blank over columns 3 to 78.
    for (int row = 7; row <= 23; ++row) EXPECT_EQ(textAt(window, row, 3, 76), std::string(76, ' '));
    // Nothing of the item shows through.
    EXPECT_EQ(textAt(window, 3, 3, 76), std::string(76, ' '));

    EXPECT_EQ(run.screen().cells(), before.cells());
    EXPECT_EQ(run.state.errorTonePending, 0);
}

TEST(ShowInfoWindow, ClockStandsStillWhileTheWindowIsOpen) {
    EngineState run("<wait 30> x", testing::endingSection());
    proctor::testing::writeFile(run.dataFile("FP.3"), proctor::testing::dosText({"text"}));
    setInfoCode(run, 1, 3);
    // The clock is set running by hand and the script waits before its key. Both counts staying at
    // 0 shows that the wait was not counted, and the clock is left stopped; keyLoop calls
    // runClockForState before its next key.
    run.state.clock.running = true;
    showInfoWindow(run.state);
    EXPECT_EQ(run.state.clock.countedSeconds, 0);
    EXPECT_EQ(run.state.clock.seconds, 0);
    EXPECT_FALSE(run.state.clock.running);
}

TEST(ShowInfoWindow, NoneBlinksAndLeavesTheErrorTonePending) {
    EngineState run("", testing::endingSection());
    testing::fillItemScreen(run.console());
    proctor::Screen expected = run.screen();
    // Only the four cells of the word change, columns 55 to 58, and they end in colour 7. The
    // other cells must equal the filled screen.
    for (int c = 55; c < 59; ++c) expected.at(2, c) = {static_cast<uint8_t>("None"[c - 55]), 7};
    setInfoCode(run, 1, 0);
    const double start = run.test.backend->now();

    showInfoWindow(run.state);

    EXPECT_EQ(run.screen().cells(), expected.cells());  // no window opened
    // The tone is only marked as pending here. keyLoop plays it at the start of its next pass, and
    // only when the sound is on.
    EXPECT_EQ(run.state.errorTonePending, 1);
    EXPECT_TRUE(run.sounds().empty());
    EXPECT_GE(run.test.backend->now() - start, 1.5);  // the blink is shown for a while
}

TEST(ShowInfoWindow, MissingFileBoxOpensOverTheWindowAndTheRetryReadsIt) {
    EngineState run("x x", testing::endingSection());
    testing::fillItemScreen(run.console());
    const proctor::Screen before = run.screen();
    run.recordScreensAtKeys();
    // The file is written at the first key, the one that answers the error box, so the retry finds
    // it. The second key then closes the window.
    run.onKey = [&](size_t key) {
        if (key == 1) proctor::testing::writeFile(run.dataFile("FP.45"), "Passage text\r\n");
    };
    setInfoCode(run, 1, 45);

    showInfoWindow(run.state);

    ASSERT_EQ(run.screensAtKeys.size(), 2u);
    const proctor::Screen& box = run.screensAtKeys[0];
    EXPECT_EQ(textAt(box, 17, 3, 20), "Wrong disk in drive.");
    EXPECT_EQ(textAt(box, 22, 3, 10), std::string(10, ' '));  // the info window under the box
    EXPECT_EQ(textAt(run.screensAtKeys[1], 4, 3, 12), "Passage text");
    // The row that held the box's message is blank again, so the box has given way to the window
    // and not to the item screen.
    EXPECT_EQ(textAt(run.screensAtKeys[1], 17, 3, 20), std::string(20, ' '));
    EXPECT_EQ(run.screen().cells(), before.cells());
}

// Line n reads "line n", so the first line on a page tells which page is shown.
std::string numberedLines(int count) {
    std::string text;
    for (int n = 1; n <= count; ++n) text += "line " + std::to_string(n) + "\r\n";
    return text;
}

// A file longer than the window is turned a page at a time; the keys that
// turn pages stop at either end, any other key goes back to the question.
TEST(ShowInfoWindow, LongFileIsShownAPageAtATime) {
    // PageUp on page 1 stays there, Space and PageDown go to pages 2 and 3, the next PageDown
    // stays on 3, PageUp returns to 2 and x leaves.
    EngineState run("<PageUp> <Space> <PageDown> <PageDown> <PageUp> x", testing::endingSection());
    testing::fillItemScreen(run.console());
    const proctor::Screen before = run.screen();
    run.recordScreensAtKeys();
    proctor::testing::writeFile(run.dataFile("FP.9"), numberedLines(45));
    setInfoCode(run, 1, 9);

    showInfoWindow(run.state);

    const auto& screens = run.screensAtKeys;
    ASSERT_EQ(screens.size(), 6u);
    const std::string prompt = ": PgDn or Space for more, PgUp back, any other key: question";
    // Each screen is recorded before its key takes effect, so screen 0 is the window as opened and
    // screen 5 shows the result of the fifth key.
    const struct {
        size_t screen;
        int page;
    } shown[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 2}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.screen);
        const proctor::Screen& window = screens[s.screen];
        const int first = (s.page - 1) * 20 + 1;
        EXPECT_EQ(textAt(window, 4, 3, 8),
                  "line " + std::to_string(first) + (first < 10 ? "  " : " "));
        EXPECT_EQ(textAt(window, 24, 3, 71), "Page " + std::to_string(s.page) + " of 3" + prompt);
        EXPECT_TRUE(colourAt(window, 24, 3, 71, 4));
    }
    // The last page: its five lines, and the rows under them cleared.
    EXPECT_EQ(textAt(screens[3], 8, 3, 7), "line 45");
    EXPECT_EQ(textAt(screens[3], 9, 3, 76), std::string(76, ' '));
    EXPECT_EQ(textAt(screens[3], 23, 3, 76), std::string(76, ' '));
    EXPECT_EQ(textAt(screens[2], 23, 3, 7), "line 40");
    EXPECT_EQ(run.screen().cells(), before.cells());
}

// Twenty lines fill the window as they always did; one more pages it.
TEST(ShowInfoWindow, PagesOnlyAFileLongerThanTheWindow) {
    // The 20th line falls on row 23 in both cases; only the prompt under it changes, and 21 lines
    // already count as two pages.
    const struct {
        int lines;
        const char* row24;
    } cases[] = {{20, "Press any key to see question ..."}, {21, "Page 1 of 2: PgDn or Space"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EngineState run("x", testing::endingSection());
        run.recordScreensAtKeys();
        proctor::testing::writeFile(run.dataFile("FP.9"), numberedLines(c.lines));
        setInfoCode(run, 1, 9);
        showInfoWindow(run.state);
        const proctor::Screen& window = run.screensAtKeys.at(0);
        const std::string row24 = c.row24;
        EXPECT_EQ(textAt(window, 24, 3, static_cast<int>(row24.size())), row24);
        EXPECT_EQ(textAt(window, 23, 3, 7), "line 20");
    }
}

TEST(ShowInfoWindow, TooLongAFileIsATableOverrun) {
    EngineState run("<Esc>", testing::endingSection());
    run.recordScreensAtKeys();
    const std::string text = numberedLines(201);
    proctor::testing::writeFile(run.dataFile("FP.9"), text);
    setInfoCode(run, 1, 9);
    // Esc at the error box ends the program instead of returning to the caller, so the call runs
    // inside runToEnd, which reports how it ended.
    const auto outcome = proctor::testing::runToEnd(
        run.console(), [&](proctor::Console&) { showInfoWindow(run.state); });
    EXPECT_EQ(outcome.kind, proctor::testing::Outcome::Kind::End);
    EXPECT_EQ(textAt(run.screensAtKeys.at(0), 17, 3, 20), "Unanticipated error:");
    EXPECT_EQ(textAt(run.screensAtKeys.at(0), 18, 3, 23), "Error # 9 at line # 330");
}

}  // namespace
}  // namespace examrun
