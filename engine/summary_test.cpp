// SPDX-License-Identifier: MIT
#include "engine/summary.h"

#include <gtest/gtest.h>

#include "common/screen_layout.h"
#include "engine/engine_test_fixture.h"

namespace examrun {
namespace {

using proctor::testing::colourAt;
using proctor::testing::Outcome;
using proctor::testing::textAt;
using testing::EngineState;

// Runs the summary to its hand-off and returns the screen it showed.
proctor::Screen summaryScreen(EngineState& run) {
    // The recording must start before the run, as the screen is kept at the moment a key is taken.
    // The summary waits for the first key, so entry 0 is the summary before the saving message
    // replaces it.
    run.recordScreensAtKeys();
    const Outcome outcome = proctor::testing::runToEnd(
        run.console(), [&](proctor::Console&) { testing::finishSection(run.state); });
    EXPECT_EQ(outcome.kind, Outcome::Kind::HandOff);
    // at() throws if no key was taken, so a run that ended early fails the test instead of reading
    // past the list.
    return run.screensAtKeys.at(0);
}

std::string trimmedRow(const proctor::Screen& screen, int row, int column) {
    std::string text = screen.rowText(row).substr(static_cast<size_t>(column - 1));
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ShowSectionSummary, DrawsThisAttemptBesideThePreviousOne) {
    EngineState run("<Enter>", testing::endingSection(4));
    // Gives 2 * 100 / 3 = 66 percent and 605 / 3 = 201 seconds, shown as 3 minutes 21.
    run.state.tallies.attempted = 3;
    run.state.tallies.correctFirstTry = 2;
    run.state.clock.countedSeconds = 605;  // 10:05 over 3 items
    const proctor::Screen s = summaryScreen(run);

    EXPECT_EQ(trimmedRow(s, 2, 1),
              std::string(proctor::centredColumn(19) - 1, ' ') + "SECTION # 3 SUMMARY");
    EXPECT_TRUE(colourAt(s, 2, proctor::centredColumn(19), 19, 15));
    for (int row : {4, 6, 22, 24}) {
        // The rule covers columns 2 to 79 and leaves the two edge columns blank; \xCD is the
        // double line of the DOS character set.
        EXPECT_EQ(s.rowText(row), " " + std::string(78, '\xCD') + " ") << row;
        EXPECT_TRUE(colourAt(s, row, 2, 78, 15)) << row;
    }
    // The blanks put the headings at columns 8, 30 and 60 and fill the row to its 80 characters.
    EXPECT_EQ(s.rowText(5), std::string(7, ' ') + "Criteria" + std::string(14, ' ') +
                                "Current Results" + std::string(15, ' ') + "Previous Results" +
                                std::string(5, ' '));
    EXPECT_EQ(trimmedRow(s, 23, 13), "Press any key to proceed with test, or <ESC> to exit.");
    EXPECT_TRUE(colourAt(s, 23, 13, 53, 15));

    // Current values keep the blank after the number, while the previous ones are read to the end
    // of the row and trimmed, so theirs is missing.
    const struct {
        int row;
        std::string label, current, previous;
    } rows[] = {
        {8, "# Items Available", " 4 ", " 4"},
        {10, "# Attempted", " 3 ", " 12"},
        {12, "# Correct/1st Attempt", " 2 ", " 9"},
        {14, "% Correct/1st Attempt", " 66 %", " 75 %"},
        {16, "Avg. Time Per Item", " 3  Min.  21  Sec.", " 1  Min.  7  Sec."},
        {18, "Mode", " Test", " Tutor"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(textAt(s, r.row, 5, static_cast<int>(r.label.size())), r.label);
        EXPECT_TRUE(colourAt(s, r.row, 5, static_cast<int>(r.label.size()), 7));
        EXPECT_EQ(textAt(s, r.row, 30, static_cast<int>(r.current.size())), r.current);
        EXPECT_EQ(trimmedRow(s, r.row, 60), r.previous);
    }
    EXPECT_EQ(run.state.summary.percent, 66);
    EXPECT_EQ(run.state.summary.averageMinutes, 3);
    EXPECT_EQ(run.state.summary.averageSeconds, 21);
}

// Fractions are dropped, not rounded: 2 of 3 is 66 and not 67, and 605 seconds over 4 items is
// 151, or 2:31.
TEST(ShowSectionSummary, ComputesPercentAndAverageByTruncating) {
    const struct {
        int attempted, correct;
        long seconds;
        int percent, minutes, secondsShown;
    } cases[] = {
        {3, 2, 0, 66, 0, 0},
        {4, 3, 0, 75, 0, 0},
        {3, 1, 0, 33, 0, 0},
        {4, 4, 605, 100, 2, 31},
        {1, 0, 83, 0, 1, 23},
        // The display starts again at 25:00; the count of seconds does not.
        {2, 1, 1530, 50, 12, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.correct) + " of " + std::to_string(c.attempted) + " in " +
                     std::to_string(c.seconds) + " s");
        EngineState run("<Enter>", testing::endingSection(5));
        run.state.tallies.attempted = c.attempted;
        run.state.tallies.correctFirstTry = c.correct;
        run.state.clock.countedSeconds = c.seconds;
        // The display is set to what it would show. After 1530 seconds that is 0:30, which over 2
        // items would give 0:15 instead of the expected 12:45, so the last row fails if the
        // average is taken from it.
        run.state.clock.minutes = static_cast<int>(c.seconds / 60 % 25);
        run.state.clock.seconds = static_cast<int>(c.seconds % 60);
        summaryScreen(run);
        EXPECT_EQ(run.state.summary.percent, c.percent);
        EXPECT_EQ(run.state.summary.averageMinutes, c.minutes);
        EXPECT_EQ(run.state.summary.averageSeconds, c.secondsShown);
    }
}

TEST(ShowSectionSummary, NothingAttemptedShowsZeroAndTheWholeTime) {
    EngineState run("<Enter>", testing::endingSection(5));
    run.state.clock.countedSeconds = 83;
    // Items 1 to 5 are marked as missed although none was attempted. The marks must not raise the
    // attempted count, which stays 0 and leaves the whole 83 seconds as the average.
    run.state.tallies.missed = {false, true, true, true, true, true};
    const proctor::Screen s = summaryScreen(run);

    EXPECT_EQ(textAt(s, 10, 30, 3), " 0 ");
    EXPECT_EQ(textAt(s, 14, 30, 4), " 0 %");
    EXPECT_EQ(textAt(s, 16, 30, 18), " 1  Min.  23  Sec.");
    EXPECT_EQ(run.state.tallies.attempted, 0);
    EXPECT_TRUE(run.sounds().empty());  // no error box
    // The run went on through the saving, so this file shows that the zeros and the 1:23 computed
    // for the screen are also what gets stored.
    EXPECT_EQ(run.readData("SECTIDX.3"),
              proctor::testing::dosText(
                  {"Quantitative Reasoning", " 5", " 0", " 0", " 0", " 1 ", " 23 ", "Test"}));
}

TEST(ShowSectionSummary, PreviousTimeAndModeShowAsStored) {
    EngineState run("<Enter>", testing::endingSection(5));
    // Values that no number would produce, with odd blanks and a stray letter, show that the
    // stored text is not parsed or tidied on its way to the screen.
    run.state.bank.index.previousMinutes = "  12";
    run.state.bank.index.previousSeconds = "05x";
    run.state.bank.index.previousMode = " tutor ";
    run.state.tallies.attempted = 1;
    const proctor::Screen s = summaryScreen(run);
    EXPECT_EQ(textAt(s, 16, 60, 20), "  12 Min. 05x Sec.  ");
    // The mode starts at column 61, and its own leading blank must still be there.
    EXPECT_EQ(textAt(s, 18, 61, 8), " tutor  ");
}

TEST(ShowSectionSummary, SectionTenTitleStartsAtColumnThirty) {
    EngineState run("<Enter>", testing::endingSection(5));
    run.state.sectionNumber = 10;
    // Raised together with the section number, so that section 10 is the last one and not past the
    // end.
    run.state.parms.sectionCount = 10;
    const proctor::Screen s = summaryScreen(run);
    // The title is 20 characters long and starts at column 30; reading 22 from column 29 also
    // checks for a blank on either side.
    EXPECT_EQ(textAt(s, 2, 29, 22), " SECTION # 10 SUMMARY ");
}

}  // namespace
}  // namespace examrun
