// SPDX-License-Identifier: MIT
#include "chooser/start_up.h"

#include "chooser/chooser_test_fixture.h"

namespace chooser::testing {
namespace {

// Starts the program with good, missing or malformed files and checks what is drawn before an
// entry is chosen. Missing parameters must end the run with a blank screen, while trouble with
// MENUDAT or TITLE must bring up the error screen and allow another try. Callbacks capture screens
// between keys, because the final screen of a run no longer shows an error that was mended or left
// with Esc.
const std::string kUnanticipated = "Unanticipated system error. Call ZOR hotline listed in manual.";

TEST_F(ChooserTest, ShowsTitleAndEntriesFromItsFiles) {
    const ChooserRun run = runChooser("<Esc>");
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(run.outcome.program, "TOPSHELF");
    EXPECT_EQ(run.screen.rowText(2), rowOf({{30, kTitle}}));
    // The marker in column 27 shows the selected entry, which is the first one when the menu
    // opens.
    EXPECT_EQ(run.screen.rowText(7), rowOf({{27, "-\x10"}, {30, "Take the test"}}));
    EXPECT_EQ(run.screen.rowText(8), rowOf({{30, "View the reports"}}));
    EXPECT_EQ(run.screen.rowText(9), rowOf({{30, "Erase the results"}}));
    EXPECT_EQ(run.screen.rowText(10), rowOf({}));
    EXPECT_FALSE(run.screen.cursorVisible());
}

TEST_F(ChooserTest, TenMenuLinesFillTheTable) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 10; ++i) lines.push_back("Entry " + std::to_string(i));
    writeMenu(lines);
    // One step up from the first entry wraps to the tenth, so a single run checks both the full
    // table and the wrap.
    const ChooserRun run = runChooser("<Up> <Esc>");
    for (int i = 1; i <= 10; ++i) {
        // Entry i stands on row 6 + i, so ten entries fill rows 7 to 16. Only the tenth carries
        // the marker.
        EXPECT_EQ(run.screen.rowText(6 + i),
                  rowOf({{27, i == 10 ? "-\x10" : "  "}, {30, lines[i - 1]}}))
            << i;
    }
}

// The error handler is not yet in place when the parameters are read, so the outcome is a Failure
// carrying error number 53 as its status, not the End that Esc gives on the error screen.
TEST_F(ChooserTest, MissingParametersEndBeforeAnythingIsDrawn) {
    std::filesystem::remove("PARMS.TXT");
    const ChooserRun run = runChooser("<Esc>");
    EXPECT_EQ(run.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(run.outcome.status, 53);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.screen.rowText(r), rowOf({})) << r;
}

// Each bad menu file brings up the full error screen with its message; a
// key after the file is mended reads it again and shows the menu.
TEST_F(ChooserTest, BadMenuFilesShowTheErrorScreenUntilMended) {
    struct Case {
        const char* name;
        // Spoiling and mending take the fixture as an argument, so the table can call its
        // writeMenu for whichever case is running.
        std::function<void(ChooserTest&)> spoil;
        std::function<void(ChooserTest&)> mend;
        std::string message;
    };
    // One line more than the menu has room for; the eleventh makes the read fail.
    std::vector<std::string> eleven;
    for (int i = 1; i <= 11; ++i) eleven.push_back("Entry " + std::to_string(i));
    const std::vector<std::string> menu = {"Take the test", "View the reports", "Erase"};
    const Case cases[] = {
        {"MENUDAT missing", [](ChooserTest&) { std::filesystem::remove("MENUDAT"); },
         [&](ChooserTest& t) { t.writeMenu(menu); }, kUnanticipated},
        {"MENUDAT of eleven lines", [&](ChooserTest& t) { t.writeMenu(eleven); },
         [&](ChooserTest& t) { t.writeMenu(menu); }, kUnanticipated},
        {"MENUDAT empty", [](ChooserTest& t) { t.writeMenu({}); },
         [&](ChooserTest& t) { t.writeMenu(menu); },
         "The menu file MENUDAT is empty: it must hold one to ten entries."},
        {"TITLE missing", [](ChooserTest&) { std::filesystem::remove("TITLE"); },
         [](ChooserTest&) {
             proctor::testing::writeFile("TITLE", proctor::testing::dosText({kTitle}));
         },
         kUnanticipated},
    };
    for (const Case& c : cases) {
        // Puts the good files back, so that each case has only its own fault.
        SetUp();
        c.spoil(*this);
        std::vector<std::string> rows16;
        int keys = 0;
        const ChooserRun run =
            runChooser("a b <Esc>", {}, [&](const proctor::ScriptToken&, proctor::Console& con) {
                // Three keys give three snapshots. At "a" the error shows for the first time, at
                // "b" it shows again after a retry that failed, and at Esc the menu is up.
                rows16.push_back(con.screen().rowText(16));
                // Mending happens before "b" is delivered, so the retry that "b" starts already
                // finds the good file.
                if (++keys == 2) c.mend(*this);
            });
        ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff) << c.name;
        EXPECT_EQ(run.outcome.program, "TOPSHELF") << c.name;
        ASSERT_EQ(rows16.size(), 3u) << c.name;
        EXPECT_EQ(rows16[0], rowOf({{4, c.message}})) << c.name;
        EXPECT_EQ(rows16[1], rowOf({{4, c.message}})) << c.name << ": the error persists";
        // Row 16 would hold a tenth entry, and these menus have three, so it must be blank once
        // the menu is drawn.
        EXPECT_EQ(rows16[2], rowOf({})) << c.name << ": the menu after the mend";
        EXPECT_EQ(run.screen.rowText(2), rowOf({{30, kTitle}})) << c.name;
        // Two showings of the error give two tones; the successful read is silent.
        EXPECT_EQ(run.sounds, (std::vector<std::string>{"tone 145 5", "tone 145 5"})) << c.name;
    }
}

TEST_F(ChooserTest, MissingMenuFileShowsTheFullErrorScreenAndEscEnds) {
    std::filesystem::remove("MENUDAT");
    // Keeps a copy of the screen as it stood before Esc, since the program clears it on the way
    // out.
    proctor::Screen shown;
    const ChooserRun run = runChooser(
        "<Esc>", {},
        [&](const proctor::ScriptToken&, proctor::Console& con) { shown = con.screen(); });
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(run.outcome.status, 1);
    EXPECT_NE(run.outcome.report.find("error 53 (file not found): MENUDAT"), std::string::npos)
        << run.outcome.report;
    for (int r = 1; r <= 25; ++r) {
        std::string expected = rowOf({});
        if (r == 14) expected = rowOf({{27, "SYSTEM ERROR!"}});
        if (r == 16) expected = rowOf({{4, kUnanticipated}});
        if (r == 19) expected = rowOf({{3, "Press any key... or <ESC> to exit."}});
        EXPECT_EQ(shown.rowText(r), expected) << "row " << r;
        // The run's own final screen must be blank, which is why the error rows are compared with
        // the copy.
        EXPECT_EQ(run.screen.rowText(r), rowOf({})) << "after Esc, row " << r;
    }
}

}  // namespace
}  // namespace chooser::testing
