// SPDX-License-Identifier: MIT
#include "common/menu_error_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_checks.h"
#include "tests/support/test_console.h"

namespace proctor {
namespace {

using testing::makeTestConsole;
using testing::Outcome;
using testing::runToEnd;

// Runs the menus' error screen against a scripted console. In the screen tests a step throws a
// Failure inside withRetry, the handler from menuErrorHandler draws the screen and takes the next
// scripted key, and then the step runs again or the package ends. Those tests count the runs in a
// local `attempts` captured by reference, and read the cells, colour and sound log once runToEnd
// has come back. The message table is checked first, without a console.
const std::string kBlankRow(80, ' ');

using testing::rowOf;
using testing::rowReads;

TEST(MenuErrorScreenTest, MessageChosenByFailureNumber) {
    const std::string unanticipated =
        "Unanticipated system error. Call ZOR hotline listed in manual.";
    const std::string badDisk = "Bad disk or disk drive. Please call ZOR hotline.";
    struct Case {
        int number;
        std::string message;
    };
    // The last six numbers stand for the fallback: giving one of them a message of its own fails
    // here.
    const Case cases[] = {
        {70, "Disk write-protected. Please remove tab."},
        {24, badDisk},
        {25, badDisk},
        {57, badDisk},
        {68, badDisk},
        {71, badDisk},
        {72, badDisk},
        {53, unanticipated},
        {9, unanticipated},
        {11, unanticipated},
        {61, unanticipated},
        {62, unanticipated},
        {76, unanticipated},
    };
    for (const Case& c : cases) EXPECT_EQ(menuErrorMessage(c.number), c.message) << c.number;
}

// Fills every row but its last column (which would scroll) with a letter,
// so that what is cleared or kept shows.
std::string filledRow(int r) {
    // Row 1 is filled with 'B' and row 25 with 'Z', so a kept row also shows which one it is. The
    // closing space brings the text to the full 80 columns for comparison.
    return std::string(79, static_cast<char>('A' + r)) + ' ';
}
void fillScreen(Console& console) {
    for (int r = 1; r <= 25; ++r) console.writeAt(r, 1, filledRow(r).substr(0, 79));
}

TEST(MenuErrorScreenTest, FullVariantClearsTonesAndRetriesOnAKey) {
    auto console = makeTestConsole("a", "CHOOSER");
    int attempts = 0;
    const Outcome outcome = runToEnd(*console, [&](Console& c) {
        fillScreen(c);
        const ErrorHandler handler = menuErrorHandler(c, MenuErrorVariant::Full);
        withRetry(handler, 1, [&] {
            // Only the first run fails; the second returns and ends withRetry, hence two attempts.
            if (++attempts == 1) throw Failure(err::kPermissionDenied);
        });
    });
    ASSERT_EQ(outcome.kind, Outcome::Kind::Returned);
    EXPECT_EQ(attempts, 2);
    const Screen& s = console->screen();
    // Every row is compared, not just the three with text, so a letter left over from fillScreen
    // fails the test.
    for (int r = 1; r <= 25; ++r) {
        std::string expected = kBlankRow;
        if (r == 14) expected = rowOf({{27, "SYSTEM ERROR!"}});
        if (r == 16) expected = rowOf({{4, "Disk write-protected. Please remove tab."}});
        if (r == 19) expected = rowOf({{3, "Press any key... or <ESC> to exit."}});
        EXPECT_TRUE(rowReads(s, r, expected));
    }
    EXPECT_EQ(s.cell(14, 27).colour, 15);
    EXPECT_EQ(s.cell(16, 4).colour, 15);
    EXPECT_EQ(s.cell(19, 3).colour, 15);
    EXPECT_EQ(s.colour(), 7);
    EXPECT_EQ(console.backend->soundLog(), std::vector<std::string>{"tone 145 5"});
}

TEST(MenuErrorScreenTest, FullVariantComesBackWhileTheFailurePersists) {
    // One key for each of the three failures. Runs 1 to 3 throw and run 4 succeeds, which gives
    // four attempts and three tones.
    auto console = makeTestConsole("a b c", "CHOOSER");
    int attempts = 0;
    const Outcome outcome = runToEnd(*console, [&](Console& c) {
        withRetry(menuErrorHandler(c, MenuErrorVariant::Full), 1, [&] {
            if (++attempts <= 3) throw Failure(err::kFileNotFound);
        });
    });
    EXPECT_EQ(outcome.kind, Outcome::Kind::Returned);
    EXPECT_EQ(attempts, 4);
    // The message still stands after the successful run, because neither the handler nor the step
    // wipes it on the way out.
    EXPECT_EQ(console->screen().rowText(16),
              rowOf({{4, "Unanticipated system error. Call ZOR hotline listed in manual."}}));
    EXPECT_EQ(console.backend->soundLog().size(), 3u);
}

TEST(MenuErrorScreenTest, EscOnFullVariantClearsAndEndsThePackage) {
    auto console = makeTestConsole("<Esc>", "CHOOSER");
    int attempts = 0;
    const Outcome outcome = runToEnd(*console, [&](Console& c) {
        fillScreen(c);
        withRetry(menuErrorHandler(c, MenuErrorVariant::Full), 1, [&] {
            ++attempts;
            // Thrown on every run, so only Esc can end the loop. The file name given here must
            // turn up in the report.
            throw Failure(err::kDiskNotReady, "MENUDAT");
        });
    });
    ASSERT_EQ(outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.report, "error 71 (disk not ready): MENUDAT");
    EXPECT_EQ(attempts, 1);
    // The error screen's own text has to go as well, not only the letters that were there before
    // it.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(console->screen().rowText(r), kBlankRow) << r;
}

TEST(MenuErrorScreenTest, OverlayVariantKeepsTheScreenAndEscRetries) {
    // The same key that ends the package on the full variant counts here as any other key, so the
    // step gets its second run.
    auto console = makeTestConsole("<Esc>", "OUTCOMES");
    int attempts = 0;
    const Outcome outcome = runToEnd(*console, [&](Console& c) {
        fillScreen(c);
        withRetry(menuErrorHandler(c, MenuErrorVariant::Overlay), 1, [&] {
            if (++attempts == 1) throw Failure(err::kFileNotFound);
        });
    });
    ASSERT_EQ(outcome.kind, Outcome::Kind::Returned);
    EXPECT_EQ(attempts, 2);
    const Screen& s = console->screen();
    for (int r = 1; r <= 25; ++r) {
        std::string expected = filledRow(r);
        // replace() counts from 0 and screen columns from 1: column 27 is offset 26. The lengths
        // match the texts, so the row stays 80 characters long.
        if (r == 14) expected.replace(26, 13, "SYSTEM ERROR!");
        if (r == 16) {
            const std::string message =
                "Unanticipated system error. Call ZOR hotline listed in manual.";
            expected.replace(3, message.size(), message);
        }
        if (r == 19) expected.replace(2, 16, "Press any key...");
        EXPECT_TRUE(rowReads(s, r, expected));
    }
    // The overlay sounds a beep where the full variant plays a tone.
    EXPECT_EQ(console.backend->soundLog(), std::vector<std::string>{"beep"});
    EXPECT_EQ(s.colour(), 7);
}

}  // namespace
}  // namespace proctor
