// SPDX-License-Identifier: MIT
#include "engine/error_handler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/files.h"
#include "console/retry.h"
#include "engine/engine_test_fixture.h"

namespace examrun {
namespace {

using proctor::testing::colourAt;
using proctor::testing::Outcome;
using proctor::testing::padded;
using proctor::testing::textAt;
using testing::EngineState;

// One failure number with the two message rows the box must show for it. Each text must fit in 66
// cells, since the test pads it by 66 minus its length.
struct BoxCase {
    int number;
    std::string line1;
    std::string line2;  // empty: the row holds nothing
};

// The script lets time pass before the key is taken, while the item's clock is running. The
// handler's ClockPause must keep that wait out of countedSeconds and set the clock running again
// on return.
TEST(HandleRuntimeError, TimeInTheBoxIsNotCounted) {
    EngineState run("<wait 10> x", testing::endingSection());
    run.state.item.state = ItemState::Answering;
    run.state.clock.running = true;
    handleRuntimeError(run.state, proctor::Failure(53), 170);
    EXPECT_EQ(run.state.clock.countedSeconds, 0);
    EXPECT_TRUE(run.state.clock.running);
}

TEST(HandleRuntimeError, ShowsTheMessageOfEachErrorNumber) {
    // Each row of the handler's message table appears at least once. 53 and 76 share the
    // wrong-disk row, which shows that a row matches on any number in its list.
    const BoxCase cases[] = {
        {53, "Wrong disk in drive.", "Please insert the correct disk."},
        {76, "Wrong disk in drive.", "Please insert the correct disk."},
        {70, "Disk is write-protected. Remove write-protect tab.", "Press any key to continue..."},
        {71, "Please insert a disk in the disk drive.", "Press any key to continue."},
        {57, "Sorry. Your disk appears to be bad.", "Please call ZOR hotline listed in manual."},
        {24, "Strange. It seems that no drive is present.", ""},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.number);
        // A fresh state for each case, so the sound log and the kept screens hold this box alone.
        EngineState run("x", testing::endingSection());
        run.state.soundOn = false;
        testing::fillItemScreen(run.console());
        // A copy, because screen() returns a reference to the live screen that the box is about to
        // change.
        const proctor::Screen before = run.screen();
        run.recordScreensAtKeys();

        // The box is gone once this returns, so its contents can be checked only on the copy kept
        // when the key was taken.
        handleRuntimeError(run.state, proctor::Failure(c.number), 170);

        ASSERT_EQ(run.screensAtKeys.size(), 1u);
        const proctor::Screen& box = run.screensAtKeys[0];
        EXPECT_EQ(textAt(box, 15, 30, 14), " SYSTEM ERROR ");
        EXPECT_TRUE(colourAt(box, 15, 30, 14, 12));
        // The whole width is compared, not just the text: "Wrong disk in drive." is 20 characters,
        // so 46 blanks must follow, with no letter of the item screen showing through.
        EXPECT_EQ(textAt(box, 17, 3, 66), c.line1 + std::string(66 - c.line1.size(), ' '));
        EXPECT_TRUE(colourAt(box, 17, 3, static_cast<int>(c.line1.size()), 15));
        EXPECT_EQ(textAt(box, 18, 3, 66), c.line2 + std::string(66 - c.line2.size(), ' '));
        EXPECT_TRUE(colourAt(box, 18, 3, static_cast<int>(c.line2.size()), 15));
        EXPECT_EQ(textAt(box, 20, 3, 27), "Press <ESC> to exit system.");
        EXPECT_TRUE(colourAt(box, 20, 3, 27, 7));
        // The tone sounds with sound switched off; the box goes and the
        // screen under it comes back.
        EXPECT_EQ(run.sounds(), std::vector<std::string>{"tone 145 5"});
        EXPECT_EQ(run.screen().cells(), before.cells());
    }
}

TEST(HandleRuntimeError, ReportsAnUnanticipatedErrorWithItsNumberAndLocation) {
    // None of these numbers is in the message table, so the handler's default first line stays and
    // row 18 takes the report.
    for (int number : {62, 11, 9}) {
        SCOPED_TRACE(number);
        EngineState run("x", testing::endingSection());
        run.recordScreensAtKeys();
        handleRuntimeError(run.state, proctor::Failure(number), 170);
        const proctor::Screen& box = run.screensAtKeys.at(0);
        EXPECT_EQ(textAt(box, 17, 3, 21), "Unanticipated error: ");
        // The number form brings its own blanks, so 62 gives "Error # 62 at line # 170 - Call ZOR
        // hotline listed in manual."
        const std::string report = "Error #" + proctor::numberForm(number) + "at line # 170 " +
                                   "- Call ZOR hotline listed in manual.";
        EXPECT_EQ(textAt(box, 18, 3, static_cast<int>(report.size()) + 1), report + " ");
        EXPECT_TRUE(colourAt(box, 18, 3, static_cast<int>(report.size()), 7));
    }
}

TEST(HandleRuntimeError, EscapeEndsThePackageWithTheExitTextAsAFailure) {
    EngineState run("<Esc>", testing::endingSection());
    testing::fillItemScreen(run.console());
    // On Esc the handler ends the program instead of returning, and runToEnd turns that into an
    // outcome to check.
    const Outcome outcome = proctor::testing::runToEnd(run.console(), [&](proctor::Console&) {
        handleRuntimeError(run.state, proctor::Failure(53, "SECTDAT.3"), 170);
    });
    EXPECT_EQ(outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.report, "error 53 (file not found): SECTDAT.3");
    EXPECT_EQ(run.screen().rowText(1), padded("PRACTICE TEST exited."));
    // The letters filled in above must not come back: the handler forgets the saved windows before
    // it clears the screen.
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(run.screen().rowText(row), padded(""));
    // The exit text ends row 1 and the empty line ends row 2, which leaves the cursor on row 3.
    EXPECT_EQ(run.screen().cursorRow(), 3);
}

// The first two attempts fail and each shows a box. The file is written as the second key is
// taken, before the handler returns, so the third attempt reads it. The third key of the script
// stays unused.
TEST(HandleRuntimeError, ComesBackAfterEveryKeyUntilTheFileIsThere) {
    EngineState run("x x x", testing::endingSection());
    run.recordScreensAtKeys();
    run.onKey = [&](size_t key) {
        if (key == 2) proctor::testing::writeFile(run.dataFile("SECTDAT.3"), "ITEMS\r\n");
    };
    const std::string line = proctor::withRetry(run.state.errorHandler, 170, [&] {
        // The reader is made inside the step, so every attempt opens the file anew.
        proctor::TextReader reader(run.state.parms.sectionFile("SECTDAT.", 3));
        return reader.readLine();
    });
    EXPECT_EQ(line, "ITEMS");
    EXPECT_EQ(run.keysTaken.size(), 2u);
    EXPECT_EQ(textAt(run.screensAtKeys[1], 17, 3, 20), "Wrong disk in drive.");
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{"tone 145 5", "tone 145 5"}));
}

}  // namespace
}  // namespace examrun
