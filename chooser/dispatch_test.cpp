// SPDX-License-Identifier: MIT
#include "chooser/dispatch.h"

#include "chooser/chooser_test_fixture.h"

namespace chooser::testing {
namespace {

// Plays scripted keys through the whole CHOOSER program against files prepared on disk, then
// checks where the run went. SECT.NUM decides the result. With the three sections these tests use,
// a first number of 4 or more means the test is complete, and a lower one means sections remain.
// Each run yields its outcome, its last screen and its sounds, and a callback can look at the
// screen or change files between keys. A refusal is seen as a hand-off back to CHOOSER with the
// refusal text still on the screen.
const std::string kEntry1 = "<Enter>";
const std::string kEntry2 = "<Down> <Enter>";

// The same number gives opposite answers to the two entries. With 4, entry 1 is refused and entry
// 2 starts OUTCOMES; with 2, entry 1 starts EXAMRUN and entry 2 is refused. The last row holds a
// lone " 5" with no line end and no second record, so one number is enough to decide.
TEST_F(ChooserTest, DispatchByTheNextSection) {
    struct Case {
        const char* sectNum;
        // A reference, which is sound because both key strings live at namespace scope and outlast
        // the table.
        const std::string& keys;
        const char* program;     // CHOOSER: a refusal screen, then the menu again
        const char* refusalRow;  // the first line of the refusal screen, or none
    };
    const char* completed = "  Test has already been completed.";
    const char* notCompleted = "  Test has not been completed (or has been erased).";
    const Case cases[] = {
        {" 4 \r\n 0 \r\n", kEntry1, "CHOOSER", completed},
        {" 4 \r\n 0 \r\n", kEntry2, "OUTCOMES", nullptr},
        {" 2 \r\n 0 \r\n", kEntry1, "EXAMRUN", nullptr},
        {" 2 \r\n 0 \r\n", kEntry2, "CHOOSER", notCompleted},
        {" 3 \r\n 0 \r\n", kEntry1, "EXAMRUN", nullptr},
        {" 3 \r\n 0 \r\n", kEntry2, "CHOOSER", notCompleted},
        {" 1 \r\n 1 \r\n", kEntry1, "EXAMRUN", nullptr},
        {" 5", kEntry2, "OUTCOMES", nullptr},
    };
    for (const Case& c : cases) {
        writeData("SECT.NUM", c.sectNum);
        // The added "x" answers the wait of a refusal screen. A run that starts another program
        // ends before reading it.
        const ChooserRun run = runChooser(c.keys + " x");
        const std::string name = std::string(c.sectNum) + " / " + c.keys;
        ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff) << name;
        EXPECT_EQ(run.outcome.program, c.program) << name;
        // This compares pointers, not text. It works because the table rows hold these same two
        // variables; a row with its own copy of the literal could fall through to the last branch.
        if (c.refusalRow == completed) {
            EXPECT_EQ(run.screen.rowText(12), rowOf({{22, completed}})) << name;
        } else if (c.refusalRow == notCompleted) {
            EXPECT_EQ(run.screen.rowText(10), rowOf({{18, notCompleted}})) << name;
        } else {
            // The wait text stays on the screen while the program starts.
            const int entryRow = c.keys == kEntry1 ? 7 : 8;
            // Offset 16 is column 17, so the 13 characters of the wait text end at column 29, just
            // before the entry's own text at column 30.
            EXPECT_EQ(run.screen.rowText(entryRow).substr(16, 13), "Now loading: ") << name;
        }
    }
}

// Compares all 25 rows, so leftovers of the menu or a stray character fail the test as surely as a
// wrong message.
TEST_F(ChooserTest, AlreadyCompletedScreen) {
    writeData("SECT.NUM", " 4 \r\n 0 \r\n");
    const ChooserRun run = runChooser("<Enter> x");
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(run.outcome.program, "CHOOSER");
    for (int r = 1; r <= 25; ++r) {
        std::string expected = rowOf({});
        if (r == 12) expected = rowOf({{22, "  Test has already been completed."}});
        if (r == 14) expected = rowOf({{15, "Please erase results before taking the test again."}});
        if (r == 17) expected = rowOf({{23, "Press any key to return to menu..."}});
        EXPECT_EQ(run.screen.rowText(r), expected) << "row " << r;
    }
    // The message starts at column 22 with two blanks, so column 24 holds its first visible
    // letter.
    EXPECT_EQ(run.screen.cell(12, 24).colour, 15);
    EXPECT_EQ(run.screen.cell(14, 15).colour, 15);
    EXPECT_EQ(run.screen.cell(17, 23).colour, 7);
    EXPECT_EQ(run.sounds, std::vector<std::string>{"tone 145 3"});
}

TEST_F(ChooserTest, NotCompletedScreen) {
    writeData("SECT.NUM", " 2 \r\n 0 \r\n");
    const ChooserRun run = runChooser("<Down> <Enter> x");
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(run.outcome.program, "CHOOSER");
    for (int r = 1; r <= 25; ++r) {
        std::string expected = rowOf({});
        if (r == 10)
            expected = rowOf({{18, "  Test has not been completed (or has been erased)."}});
        if (r == 12)
            expected = rowOf({{17, "You cannot generate a report for an incomplete test."}});
        if (r == 14) expected = rowOf({{25, "Press any key to return to menu..."}});
        EXPECT_EQ(run.screen.rowText(r), expected) << "row " << r;
    }
    EXPECT_EQ(run.screen.cell(10, 20).colour, 15);
    EXPECT_EQ(run.screen.cell(12, 17).colour, 15);
    EXPECT_EQ(run.screen.cell(14, 25).colour, 7);
    // The prompt is 34 characters from column 25, which leaves the cursor at 25 + 34 = 59 on the
    // same row.
    EXPECT_EQ(run.screen.cursorRow(), 14);
    EXPECT_EQ(run.screen.cursorColumn(), 59);  // no line end after the prompt
    EXPECT_EQ(run.sounds, std::vector<std::string>{"tone 145 5"});
}

TEST_F(ChooserTest, EveryEntryAfterTheSecondOpensTheEraseDialog) {
    writeMenu({"Take the test", "View the reports", "Erase the results", "Start afresh"});
    const std::string question = "Erase test results? Press (Y) to confirm...";
    // With four entries, two steps down reach entry 3, and one step up from entry 1 wraps round to
    // entry 4. The "n" declines, and the question is still on the screen because the restart does
    // not clear it.
    for (const char* keys : {"<Down> <Down> <Enter> n", "<Up> <Enter> n"}) {
        const ChooserRun run = runChooser(keys);
        ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff) << keys;
        EXPECT_EQ(run.outcome.program, "CHOOSER") << keys;
        EXPECT_EQ(run.screen.rowText(12), rowOf({{18, question}})) << keys;
    }
}

TEST_F(ChooserTest, MissingSectionFileIsRetriedAfterEachKey) {
    std::filesystem::remove(data + "/SECT.NUM");
    int keys = 0;
    std::string message;
    const ChooserRun run =
        runChooser("<Enter> a b", {}, [&](const proctor::ScriptToken&, proctor::Console& c) {
            // The callback runs before a key is delivered. The third key is "b", so the message is
            // read while the error still shows, and the file is back in time for the retry that
            // "b" sets off.
            if (++keys == 3) {
                message = c.screen().rowText(16);
                writeData("SECT.NUM", " 2 \r\n 0 \r\n");
            }
        });
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(run.outcome.program, "EXAMRUN");
    EXPECT_EQ(message,
              rowOf({{4, "Unanticipated system error. Call ZOR hotline listed in manual."}}));
    // One tone for each failed read, the first after Enter and the second after "a". The read
    // after "b" succeeds and adds none.
    EXPECT_EQ(run.sounds, (std::vector<std::string>{"tone 145 5", "tone 145 5"}));
}

TEST_F(ChooserTest, MissingEngineShowsTheErrorScreenAndEscEnds) {
    writeData("SECT.NUM", " 2 \r\n 0 \r\n");
    std::string message;
    const ChooserRun run = runChooser("<Enter> <Esc>", {"EXAMRUN"},
                                      [&](const proctor::ScriptToken& t, proctor::Console& c) {
                                          // The row has to be read before Esc takes effect, since
                                          // leaving the error screen clears it.
                                          if (t.key == proctor::keys::kEsc)
                                              message = c.screen().rowText(16);
                                      });
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(run.outcome.status, 1);
    EXPECT_EQ(run.outcome.report, "error 53 (file not found): no program EXAMRUN");
    EXPECT_EQ(message,
              rowOf({{4, "Unanticipated system error. Call ZOR hotline listed in manual."}}));
}

}  // namespace
}  // namespace chooser::testing
