// SPDX-License-Identifier: MIT
#include "reports/outcomes/outcomes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/screen_layout.h"
#include "tests/support/report_data.h"

namespace outcomes {
namespace {

using namespace proctor::testing;

// Plays scripted keys through the whole reports menu program and checks the recorded screens, the
// function keys and the way the run ended. Each test first builds a ReportFixture, since the run
// reads its parameters from disk. A screen is recorded for each key read, so screens.at(0) is what
// stood before the first key. Programs named in `missing` cannot be started, which brings up the
// error screen.
RecordedRun runOutcomes(std::string_view script, std::vector<std::string> missing = {}) {
    return runRecorded("OUTCOMES", script, outcomes::run, {}, std::move(missing));
}

TEST(OutcomesTest, MenuShowsTheThreeReportsUnderTheTitle) {
    struct Case {
        const char* packageTitle;
        const char* title;
    };
    // The two titles have 23 and 24 characters, so centring is tried with an odd and an even
    // length.
    for (const Case& c : {Case{"Practic8", "Practic8 - Reports Menu"},
                          Case{"Practice9", "Practice9 - Reports Menu"}}) {
        ReportFixture data({"One"}, 1, c.packageTitle);
        const RecordedRun r = runOutcomes("<Esc>");
        const proctor::Screen& s = r.screens.at(0);
        const int length = static_cast<int>(std::string(c.title).size());
        EXPECT_EQ(textAt(s, 2, proctor::centredColumn(length), length), c.title);
        EXPECT_EQ(textAt(s, 7, 30, 24), "Topic Priority Breakdown");
        EXPECT_EQ(textAt(s, 8, 30, 12), "Items Missed");
        EXPECT_EQ(textAt(s, 9, 30, 13), "Results Graph");
        EXPECT_EQ(textAt(s, 7, 27, 2), "-\x10");
        EXPECT_FALSE(s.cursorVisible());
    }
    // A title of 24 characters starts at column 28.
    EXPECT_EQ(proctor::centredColumn(24), 28);
}

TEST(OutcomesTest, EntriesStartTheirReportsAndEscStartsTheMainMenu) {
    struct Case {
        const char* script;
        const char* program;
        int row;  // of "Now loading: ", 0 for none
    };
    // The marker starts on entry 1 and wraps: Up from 1 goes to 3, and Down from 3 goes back to 1.
    // Entry n stands on row n + 6.
    const Case cases[] = {
        {"<Enter>", "TALLY", 7},
        {"<Down> <Enter>", "ERRATA", 8},
        {"<Up> <Enter>", "BARCHART", 9},
        {"<Up> <Down> <Enter>", "TALLY", 7},
        {"<Up> <Down> <Down> <Enter>", "ERRATA", 8},
        {"<Esc>", "CHOOSER", 0},
    };
    for (const Case& c : cases) {
        ReportFixture data({"One"}, 1);
        const RecordedRun r = runOutcomes(c.script);
        ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff) << c.script;
        EXPECT_EQ(r.outcome.program, c.program) << c.script;
        if (c.row != 0) {
            // The 13 characters fill columns 17 to 29, right up to the entry's text at column 30.
            EXPECT_EQ(textAt(r.last, c.row, 17, 13), "Now loading: ") << c.script;
        }
    }
}

TEST(OutcomesTest, SetsTheMenuKeysForTheReportStartedNext) {
    ReportFixture data({"One"}, 1);
    auto test = makeTestConsole("<F1> <F2> <F2> <Enter>", "OUTCOMES");
    // All ten keys start out filled, so a key that the program did not set or clear would still
    // read "x" at the end.
    for (int n = 1; n <= 10; ++n) test->setFunctionKey(n, "x");
    const Outcome outcome = runToEnd(*test, outcomes::run);
    ASSERT_EQ(outcome.kind, Outcome::Kind::HandOff);
    // F1 down, F2 up twice: from entry 1 to 2, 1, 3.
    EXPECT_EQ(outcome.program, "BARCHART");
    EXPECT_EQ(test->functionKey(1), " ");
    EXPECT_EQ(test->functionKey(2), "U");
    for (int n = 3; n <= 10; ++n) EXPECT_EQ(test->functionKey(n), "") << n;
}

TEST(OutcomesTest, ReportThatCannotStartShowsTheErrorOverTheMenuAndTriesAgain) {
    ReportFixture data({"One"}, 1);
    // ERRATA is named as missing, so the hand-off fails, and each further key only brings another
    // failed try.
    const RecordedRun r = runOutcomes("<Down> <Enter> x <Esc>", {"ERRATA"});
    // No key leaves the error screen while ERRATA is missing.
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::OutOfKeys);
    ASSERT_EQ(r.screens.size(), 4u);
    const proctor::Screen& s = r.screens[2];
    EXPECT_EQ(textAt(s, 14, 27, 13), "SYSTEM ERROR!");
    EXPECT_EQ(textAt(s, 16, 4, 62),
              "Unanticipated system error. Call ZOR hotline listed in manual.");
    EXPECT_EQ(textAt(s, 19, 3, 16), "Press any key...");
    // The menu stays around it.
    EXPECT_EQ(textAt(s, 8, 17, 13), "Now loading: ");
    EXPECT_EQ(textAt(s, 7, 30, 24), "Topic Priority Breakdown");
    // One beep for each failed start: after Enter, after x and after Esc.
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"beep", "beep", "beep"}));
}

TEST(OutcomesTest, MissingParametersEndTheProgram) {
    ReportFixture data({"One"}, 1);
    std::filesystem::remove("PARMS.TXT");
    // The parameters are read before the error screen is armed, so this failure leaves run at
    // once, before the menu could take the Enter.
    const RecordedRun r = runOutcomes("<Enter>");
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(r.outcome.status, 53);
}

}  // namespace
}  // namespace outcomes
