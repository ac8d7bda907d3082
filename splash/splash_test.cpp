// SPDX-License-Identifier: MIT
#include "splash/splash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/failure.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_console.h"
#include "tests/support/test_files.h"

namespace splash {
namespace {

using proctor::Console;
using proctor::testing::dosText;
using proctor::testing::makeTempDir;
using proctor::testing::makeTestConsole;
using proctor::testing::Outcome;
using proctor::testing::padded;
using proctor::testing::runToEnd;
using proctor::testing::writeFile;

// "L1" CR LF ... "Ln" CR LF
std::string numberedLines(int n) {
    // With n = 0 the text stays empty, which stands for a file without lines.
    std::string text;
    for (int i = 1; i <= n; ++i) text += "L" + std::to_string(i) + "\r\n";
    return text;
}

// The matching expected rows, with both ends included: 2 and 24 give the 23 rows L2 to L24.
std::vector<std::string> numberedRows(int first, int last) {
    std::vector<std::string> rows;
    for (int i = first; i <= last; ++i) rows.push_back("L" + std::to_string(i));
    return rows;
}

// What remains to be checked once a run is over. The values are held here because the console is
// gone by then.
struct SplashRun {
    Outcome outcome;
    proctor::Screen screen;
    double seconds = 0;
    std::vector<std::string> sounds;
};

// Runs the program to its end on a console with no keys scripted, since it waits on pauses and not
// on the keyboard. The caller must have made the temporary directory and its files first. The time
// is read from the console's own clock, which starts at 0.
SplashRun runSplash() {
    auto console = makeTestConsole("", "SPLASH");
    SplashRun result;
    result.outcome = runToEnd(*console, run);
    result.screen = console->screen();
    result.seconds = console.backend->now();
    result.sounds = console.backend->soundLog();
    return result;
}

// The logo as it stands during the first pause: with COPYRITE missing the
// program stops right after that pause, leaving the logo on the screen.
TEST(SplashTest, LogoScreenRows) {
    struct Case {
        const char* name;
        std::string logo;
        std::vector<std::string> rows;  // from row 1; the rest blank
    };
    const std::string longLine(100, 'x');
    // Every line is followed by a line end, and the rows scroll once the cursor would pass row 24.
    // So 23 lines just fit, the end of the 24th pushes L1 off, and the end of the 25th pushes L2
    // off, leaving L3 to L25 on rows 1 to 23. The 100-character line takes 80 columns and then 20
    // on the next row.
    const Case cases[] = {
        {"empty", "", {}},
        {"23 lines", numberedLines(23), numberedRows(1, 23)},
        {"24 lines scroll the first off", numberedLines(24), numberedRows(2, 24)},
        {"25 lines scroll the first two off", numberedLines(25), numberedRows(3, 25)},
        {"a 26th line is ignored", numberedLines(26), numberedRows(3, 25)},
        {"a long line goes on at column 1",
         dosText({longLine, "next"}),
         {std::string(80, 'x'), std::string(20, 'x'), "next"}},
        {"lines shown unchanged",
         dosText({"  \xc9\xcd\xbb  LOGO", "\xb0\xb1\xb2", ""}),
         {"  \xc9\xcd\xbb  LOGO", "\xb0\xb1\xb2", ""}},
        {"last line without CR LF", "one\r\ntwo", {"one", "two"}},
    };
    for (const Case& c : cases) {
        // A new directory for each case keeps COPYRITE absent, which is what stops the program
        // while the logo is showing.
        makeTempDir();
        writeFile("LOGO", c.logo);
        auto console = makeTestConsole("", "SPLASH");
        const Outcome outcome = runToEnd(*console, run);
        ASSERT_EQ(outcome.kind, Outcome::Kind::Failure) << c.name;
        EXPECT_EQ(outcome.status, proctor::err::kFileNotFound) << c.name;
        const proctor::Screen& s = console->screen();
        for (int r = 1; r <= 25; ++r) {
            const size_t i = static_cast<size_t>(r - 1);
            // Rows past the expected list must be blank, so leftover or extra lines fail too.
            const std::string expected = padded(i < c.rows.size() ? c.rows[i] : "");
            EXPECT_EQ(s.rowText(r), expected) << c.name << ", row " << r;
        }
        // A case that writes no text in the first cell has no text colour to check there.
        if (!c.rows.empty() && !c.rows[0].empty()) {
            EXPECT_EQ(s.cell(1, 1).colour, 15) << c.name;
        }
        // One pause of 11000 counts has passed, so the failure came after the logo's pause and
        // before a second one.
        EXPECT_EQ(console.backend->now(), 1.1) << c.name;
        EXPECT_FALSE(s.cursorVisible()) << c.name;
    }
}

TEST(SplashTest, ShowsTheNoticeAfterTheLogoAndStartsTheMainMenu) {
    makeTempDir();
    writeFile("LOGO", dosText({"THE LOGO", "second logo line"}));
    writeFile("COPYRITE", dosText({"Copyright notice", "  All rights reserved."}));
    const SplashRun r = runSplash();
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(r.outcome.program, "CHOOSER");
    EXPECT_EQ(r.screen.rowText(1), padded("Copyright notice"));
    EXPECT_EQ(r.screen.rowText(2), padded("  All rights reserved."));
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(r.screen.rowText(row), padded("")) << row;
    EXPECT_EQ(r.screen.cell(1, 1).colour, 15);
    EXPECT_EQ(r.screen.cell(2, 3).colour, 15);
    // The current colour is back to 7 after the table, while the cells already written keep 15.
    EXPECT_EQ(r.screen.colour(), 7);
    EXPECT_FALSE(r.screen.cursorVisible());
    EXPECT_DOUBLE_EQ(r.seconds, 2.2);  // two pauses of 11000 counts
    EXPECT_TRUE(r.sounds.empty());
}

TEST(SplashTest, EmptyNoticeLeavesAClearedScreen) {
    makeTempDir();
    writeFile("LOGO", dosText({"THE LOGO"}));
    writeFile("COPYRITE", "");
    const SplashRun r = runSplash();
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(r.outcome.program, "CHOOSER");
    // Clearing comes before the notice is written, so the logo disappears even when there is
    // nothing to put in its place.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(r.screen.rowText(row), padded("")) << row;
}

TEST(SplashTest, MissingLogoEndsWithoutTheMainMenu) {
    makeTempDir();
    writeFile("COPYRITE", dosText({"Copyright notice"}));
    const SplashRun r = runSplash();
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(r.outcome.status, proctor::err::kFileNotFound);
    // The failure comes from reading LOGO, before the first pause, so no time has passed.
    EXPECT_EQ(r.seconds, 0);
}

}  // namespace
}  // namespace splash
