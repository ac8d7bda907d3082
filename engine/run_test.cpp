// SPDX-License-Identifier: MIT
#include "engine/run.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/engine_test_fixture.h"

namespace examrun {
namespace {

using Kind = proctor::testing::Outcome::Kind;
using proctor::testing::colourAt;
using proctor::testing::textAt;
using testing::EngineRun;

TEST(ModePrompt, OtherKeyRedrawsAfterReadingBothFilesAgain) {
    EngineRun run;
    // While "x" is read, the files change: the redrawn prompt must show them.
    run.onKey = [&](size_t n) {
        // Keys count from 1. The files change only at the first one, before the prompt loop comes
        // round to read them again.
        if (n != 1) return;
        proctor::testing::writeFile("TARGET.TST", testing::dosText({" 9 "}));
        run.setSectionNumber(2);
        // Section 2 is the one that will be loaded after the change, so it needs files of its own.
        run.writeSection(2, {testing::threeChoiceItem()});
    };
    // The x only redraws the prompt, 1 chooses Test mode, and Enter passes the notice.
    run.run("x 1 <Enter>");
    const proctor::Screen& first = run.beforeKey(1);
    EXPECT_EQ(textAt(first, 5, 17, 36), "Take test section # 1 in which mode?");
    EXPECT_EQ(textAt(first, 8, 31, 12), "1) Test Mode");
    EXPECT_EQ(textAt(first, 10, 31, 13), "2) Tutor Mode");
    EXPECT_EQ(textAt(first, 13, 18, 28), "Press (1) or (2) to choose: ");
    EXPECT_TRUE(first.cursorVisible());
    EXPECT_EQ(first.cursorRow(), 13);
    // The prompt starts in column 18 and is 28 characters long, trailing space included, so the
    // cursor waits in column 18 + 28 = 46.
    EXPECT_EQ(first.cursorColumn(), 46);

    EXPECT_EQ(textAt(run.beforeKey(2), 5, 17, 36), "Take test section # 2 in which mode?");
    // A key that is no choice is passed over in silence.
    EXPECT_TRUE(run.sounds().empty());
    // The item screen of section 2 of test 9.
    EXPECT_EQ(textAt(run.screen(), 2, 10, 3), " 9 ");
    EXPECT_EQ(textAt(run.screen(), 2, 25, 17), " 2 / 4  - Numbers");
}

TEST(ModePrompt, OneWritesTestModeBrightAfterThePromptAndShowsTheNotice) {
    EngineRun run;
    run.run("1 <Enter>");
    // The first key went to the mode prompt, so the screen before the second is the notice.
    const proctor::Screen& notice = run.beforeKey(2);
    EXPECT_EQ(textAt(notice, 1, 1, 14), "Section notice");
    EXPECT_TRUE(colourAt(notice, 1, 1, 14, 15));
    EXPECT_EQ(textAt(notice, 2, 1, 16), "Read this first.");
    EXPECT_EQ(textAt(notice, 23, 10, 59),
              "Press <ESC> to return to menu, any other key to continue...");
    EXPECT_TRUE(colourAt(notice, 23, 10, 59, 4));
}

TEST(ModePrompt, ModeNameFollowsThePromptInBrightWhite) {
    struct Case {
        const char* key;
        const char* text;
        const char* modeOnItemScreen;
    };
    for (const Case& c : {Case{"1", "Test Mode", "Test"}, Case{"2", "Tutor Mode", "Tutor"}}) {
        SCOPED_TRACE(c.key);
        EngineRun run;
        // Screen right after the mode key: the notice file is missing, so
        // the error box stops the run there with the prompt under it.
        std::remove("NOTICE.1");
        run.run(c.key);
        const proctor::Screen& screen = run.screen();
        // Column 46 is where the cursor waited after the prompt, so the mode name stands where a
        // typed answer would.
        EXPECT_EQ(textAt(screen, 13, 46, static_cast<int>(std::string(c.text).size())), c.text);
        EXPECT_TRUE(colourAt(screen, 13, 46, static_cast<int>(std::string(c.text).size()), 15));
    }
}

TEST(ModePrompt, EscReturnsToTheMenuAndWritesNothing) {
    EngineRun run;
    // Kept as raw text, so that a rewrite with any difference in the file would be noticed.
    const std::string before = proctor::testing::readFile("SECT.NUM");
    const auto outcome = run.run("<Esc>");
    EXPECT_EQ(outcome.kind, Kind::HandOff);
    EXPECT_EQ(outcome.program, "CHOOSER");
    EXPECT_EQ(textAt(run.screen(), 13, 18, 35), "<ESC> pressed. Returning to menu...");
    EXPECT_TRUE(colourAt(run.screen(), 13, 18, 35, 15));
    // Esc leaves runSection before the saving step, which is where the section number is written.
    EXPECT_EQ(proctor::testing::readFile("SECT.NUM"), before);
}

TEST(StartUp, MissingTargetFileIsAskedForAndReadAgain) {
    EngineRun run;
    std::remove("TARGET.TST");
    // The file appears while the error box reads its key, so the very next try finds it. Left
    // missing, it would bring the box up again and take the keys meant for the prompt.
    run.onKey = [](size_t n) {
        if (n == 1) proctor::testing::writeFile("TARGET.TST", testing::dosText({" 8 "}));
    };
    // The k answers the error box, 1 the mode prompt and Enter the notice.
    run.run("k 1 <Enter>");
    const proctor::Screen& box = run.beforeKey(1);
    EXPECT_EQ(textAt(box, 17, 3, 20), "Wrong disk in drive.");
    EXPECT_EQ(textAt(box, 18, 3, 31), "Please insert the correct disk.");
    EXPECT_EQ(textAt(run.beforeKey(2), 5, 17, 36), "Take test section # 1 in which mode?");
    // The 8 can only come from the file written during the error box, since the fixture's own test
    // number is 7.
    EXPECT_EQ(textAt(run.screen(), 2, 10, 3), " 8 ");
    // The error box sounds even before the sound is switched on.
    EXPECT_EQ(run.sounds(), std::vector<std::string>{"tone 145 5"});
}

TEST(StartUp, AllSectionsTakenShowsCompletedAndRunsTheMenu) {
    EngineRun run;
    // The fixture's test has four sections, so 5 is the first number past the end.
    run.setSectionNumber(5);
    // No section file may be opened: there are none.
    std::remove("NOTICE.1");
    std::remove("SECTIDX.1");
    std::remove("SECTDAT.1");
    // The mode is still asked for, because the section count is checked only after the prompt has
    // been answered.
    const auto outcome = run.run("1");
    EXPECT_EQ(outcome.kind, Kind::HandOff);
    EXPECT_EQ(outcome.program, "CHOOSER");
    EXPECT_EQ(textAt(run.screen(), 12, 31, 19), "Test # 7 completed.");
    EXPECT_EQ(textAt(run.screen(), 14, 31, 21), "One moment, please...");
    // The message stays readable before the menu takes the screen.
    EXPECT_GE(run.test.backend->now(), 1.5);
}

TEST(StartUp, EscAtTheNoticeReturnsToTheMenu) {
    EngineRun run;
    // The first key picks the mode, and the second is read by the notice.
    const auto outcome = run.run("1 <Esc>");
    EXPECT_EQ(outcome.kind, Kind::HandOff);
    EXPECT_EQ(outcome.program, "CHOOSER");
    EXPECT_EQ(textAt(run.screen(), 12, 30, 21), "One moment, please...");
    // Fourteen blanks where the notice had its heading show that it was wiped before the message
    // was written.
    EXPECT_EQ(textAt(run.screen(), 1, 1, 14), std::string(14, ' '));
}

TEST(StartUp, DrawsTheShellAndTheRightPanelForTheFirstItem) {
    EngineRun run;
    // The x is there to be waited for: the screen before this third key is the first item, fully
    // drawn.
    run.run("1 <Enter> x");
    const proctor::Screen& item = run.beforeKey(3);
    // The prompt had the cursor on; the run turns it off before the shell is drawn.
    EXPECT_FALSE(item.cursorVisible());
    EXPECT_EQ(textAt(item, 1, 1, 78), std::string(78, '='));
    EXPECT_EQ(textAt(item, 2, 1, 1), "|");
    struct Label {
        int row, column;
        const char* text;
        int colour;
    };
    // Labels are bright (15) and the values beside or below them normal (7). Numbers carry a blank
    // on each side, so a column here is that of the leading blank. The sound reads On because
    // drawing the item screen for the first time switches it on.
    for (const Label& l :
         {Label{2, 4, "TEST #", 15}, Label{2, 10, " 7 ", 7}, Label{2, 16, "SECTION #", 15},
          Label{2, 25, " 1 / 4  - Numbers", 7}, Label{6, 73, "MODE", 15}, Label{8, 73, "Test", 7},
          Label{10, 73, "ITEM", 15}, Label{12, 71, " 1 / 3 ", 7}, Label{14, 73, "CLOCK", 15},
          Label{19, 73, "SOUND", 15}, Label{20, 74, "On", 7}, Label{4, 73, "  0 ", 7}}) {
        // Names the label in a failure, which the shared checks below could not tell apart.
        SCOPED_TRACE(l.text);
        const int length = static_cast<int>(std::string(l.text).size());
        EXPECT_EQ(textAt(item, l.row, l.column, length), l.text);
        EXPECT_TRUE(colourAt(item, l.row, l.column, length, l.colour));
    }
    EXPECT_EQ(textAt(item, 23, 2, 73),
              "       Arrows + \x11\xD9 to choose, I = Info Window, O = Omit, <ESC> = Quit.   ");
    EXPECT_TRUE(colourAt(item, 23, 2, 73, 15));
    // The blanks after the word are checked too: the field is 13 columns wide and nothing else may
    // stand in it.
    EXPECT_EQ(textAt(item, 2, 55, 13), "None         ");
}

}  // namespace
}  // namespace examrun
