// SPDX-License-Identifier: MIT
#include "reports/tally/topic_menu.h"

#include <gtest/gtest.h>

#include "console/failure.h"
#include "reports/common/report_layout.h"
#include "reports/tally/tally.h"
#include "tests/support/report_data.h"

namespace tally {
namespace {

using namespace proctor::testing;

// Checks the menu through complete runs of the program: a key script goes in, and the screens
// recorded at each key wait, the sounds and the way the run ended come out. Screen 0 is therefore
// the menu as first drawn, and the last screen shows the effect of the keys before the final Esc.
// Rows and columns are written as plain numbers, so a change to the menu's layout constants has to
// be repeated here.
const std::string kMarker = "\xC4\x10";

// Two sections make three entries: Algebra on row 7, Geometry on row 8 and the composite on row 9.
class TopicMenuTest : public ::testing::Test {
  protected:
    TopicMenuTest() : data_({"Algebra", "Geometry"}, 1) {
        data_.writeNumberedCategoryNames();
        data_.writeTestNumber(3);
        data_.writeSection(1, {{1, 2}});
        data_.writeSection(2, {{2, 2}});
    }
    // The reports menu leaves F1 and F2 set for the programs it starts.
    RecordedRun run(std::string_view script) {
        return runRecorded("TALLY", script, tally::run, [](proctor::Console& console) {
            // A function key set this way arrives as the character given here, so F1 acts as the
            // space bar and moves down, while F2 acts as U and moves up.
            console.setFunctionKey(1, " ");
            console.setFunctionKey(2, "U");
        });
    }
    ReportFixture data_;
};

TEST_F(TopicMenuTest, DrawsTitleEntriesBoxAndMarkerOnTheComposite) {
    const RecordedRun r = run("<Esc>");
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(r.outcome.program, "OUTCOMES");
    const proctor::Screen& s = r.screens.at(0);
    // The number's text brings its own leading space, hence the gap after the # sign.
    const std::string title = "RESULTS: Topic Breakdown - Test # 3";
    const int titleColumn = proctor::centredColumnReports(static_cast<int>(title.size()));
    EXPECT_EQ(textAt(s, 1, titleColumn, static_cast<int>(title.size())), title);
    EXPECT_EQ(s.cell(1, titleColumn).colour, 15);
    // The rule fills columns 2 to 79 and leaves the first and last column blank.
    EXPECT_EQ(textAt(s, 2, 1, 80), " " + std::string(78, '\xCD') + " ");
    EXPECT_EQ(textAt(s, 23, 2, 78), std::string(78, '\xCD'));
    EXPECT_EQ(textAt(s, 7, 30, 7), "Algebra");
    EXPECT_EQ(textAt(s, 8, 30, 8), "Geometry");
    EXPECT_EQ(textAt(s, 9, 30, 30), "Composite Results:All Sections");
    EXPECT_EQ(s.cell(9, 30).colour, 7);
    EXPECT_EQ(textAt(s, 24, 21, 42), "Use arrows + \x11\xC4\xD9 to choose, <ESC> to quit.");
    EXPECT_EQ(textAt(s, 15, 17, 52), "\xC9" + std::string(50, '\xCD') + "\xBB");
    EXPECT_EQ(textAt(s, 16, 17, 52), "\xBA NOTE: For the most comprehensive type of report, \xBA");
    EXPECT_EQ(textAt(s, 17, 17, 52), "\xBA       see 'COMPOSITE RESULTS.'                   \xBA");
    EXPECT_EQ(textAt(s, 18, 17, 52), "\xC8" + std::string(50, '\xCD') + "\xBC");
    EXPECT_EQ(textAt(s, 9, 27, 2), kMarker);
    EXPECT_EQ(s.cell(9, 27).colour, 15);
    // 16 characters of label and 30 of entry name, so the name begins at column 18.
    EXPECT_EQ(textAt(s, 21, 2, 46), "Current choice: Composite Results:All Sections");
    EXPECT_EQ(s.cell(21, 2).colour, 7);
    EXPECT_EQ(s.cell(21, 18).colour, 15);
    EXPECT_EQ(textAt(s, 21, 57, 20), "Press \x11\xD9 to confirm.");
    EXPECT_EQ(s.cell(21, 57).colour, 7);
    // The key glyph starts after the six characters of the label, at 57 + 6, and is two columns
    // wide, so colour 7 returns at column 65.
    EXPECT_EQ(s.cell(21, 63).colour, 15);
    EXPECT_EQ(s.cell(21, 65).colour, 7);
}

TEST_F(TopicMenuTest, KeysMoveTheMarkerWithLeftDownAndRightUp) {
    struct Case {
        const char* key;
        int entry;  // where the marker stands after the key, from the composite
    };
    // The marker starts on entry 3, the last one: one step down wraps to 1, one step up gives 2,
    // and three steps up come full circle to 3.
    const Case cases[] = {
        {"D", 1},
        {"d", 1},
        {"<Space>", 1},
        {"<Down>", 1},
        {"<Left>", 1},
        {"<F1>", 1},
        {"U", 2},
        {"u", 2},
        {"<Up>", 2},
        {"<Right>", 2},
        {"<F2>", 2},
        {"<Up> <Up>", 1},
        {"<Up> <Up> <Up>", 3},
    };
    for (const Case& c : cases) {
        // Each case is a fresh run, so no case depends on where the one before left the marker.
        const RecordedRun r = run(std::string(c.key) + " <Esc>");
        const proctor::Screen& s = r.screens.back();
        for (int entry = 1; entry <= 3; ++entry) {
            // Looks at all three rows, so a marker that was not wiped from its old place fails as
            // well.
            EXPECT_EQ(textAt(s, 6 + entry, 27, 2), entry == c.entry ? kMarker : "  ")
                << c.key << " entry " << entry;
        }
        // The empty first name takes index 0, because entries count from 1.
        const std::string names[] = {"", "Algebra", "Geometry", "Composite Results:All Sections"};
        EXPECT_EQ(textAt(s, 21, 18, static_cast<int>(names[c.entry].size())), names[c.entry])
            << c.key;
        EXPECT_EQ(r.outcome.program, "OUTCOMES") << c.key;
    }
}

TEST_F(TopicMenuTest, OtherKeysSoundTheInvalidKeyToneAndChangeNothing) {
    const RecordedRun r = run("x <Home> <F3> <Esc>");
    // One screen for each of the four key waits. The last equals the first only if none of the
    // three keys changed a cell.
    ASSERT_EQ(r.screens.size(), 4u);
    EXPECT_EQ(r.screens[3], r.screens[0]);
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"tone 145 3", "tone 145 3", "tone 145 3"}));
}

TEST_F(TopicMenuTest, MarkerReturnsToTheCompositeAfterEveryReport) {
    // Section 1's report, a key, then the composite report, a key.
    const RecordedRun r = run("<Down> <Enter> x <Enter> x <Esc>");
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    // The waits are the menu, the menu after Down, the section report, the menu, the composite
    // report and the menu again. The second Enter picks the composite without a move because the
    // menu opens on it. Screens 3 and 5 are the menus that follow a report.
    ASSERT_EQ(r.screens.size(), 6u);
    for (int i : {3, 5}) {
        const proctor::Screen& s = r.screens[i];
        EXPECT_EQ(textAt(s, 9, 27, 2), kMarker) << i;
        EXPECT_EQ(textAt(s, 7, 27, 2), "  ") << i;
        EXPECT_EQ(textAt(s, 21, 18, 30), "Composite Results:All Sections") << i;
    }
}

// The keys after the first Esc would be read only if the menu came back, so the single recorded
// screen shows that it did not.
TEST_F(TopicMenuTest, ReportsMenuThatCannotStartIsReported) {
    // TALLY has no handler for the hand-off: the failure ends the program
    // and is reported, not swallowed by a menu drawn afresh.
    const RecordedRun r = runRecorded("TALLY", "<Esc> <Up> <Esc>", tally::run, {}, {"OUTCOMES"});
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(r.outcome.status, proctor::err::kFileNotFound);
    EXPECT_EQ(r.screens.size(), 1u);  // no key after the Esc
}

TEST(TopicMenuManySectionsTest, NoteBoxStandsOverTheLaterEntries) {
    ReportFixture data({"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10"}, 1);
    data.writeNumberedCategoryNames();
    data.writeTestNumber(1);
    for (int s = 1; s <= 10; ++s) data.writeSection(s, {{1, 1}});
    const RecordedRun r = runRecorded("TALLY", "<Esc>", tally::run);
    const proctor::Screen& s = r.screens.at(0);
    // Ten sections and the composite fill rows 7 to 17, and the box covers rows 15 to 18. Entry 8
    // on row 14 is the last one left in view.
    EXPECT_EQ(textAt(s, 14, 30, 2), "S8");
    EXPECT_EQ(textAt(s, 15, 30, 1), "\xCD");  // entry 9 under the box's top
    // The composite is entry 11, on row 7 + 11 - 1 = 17. Its marker shows because it is drawn
    // after the box.
    EXPECT_EQ(textAt(s, 17, 27, 2), "\xC4\x10");
    EXPECT_EQ(textAt(s, 21, 18, 30), "Composite Results:All Sections");
}

}  // namespace
}  // namespace tally
