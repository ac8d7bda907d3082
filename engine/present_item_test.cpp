// SPDX-License-Identifier: MIT
#include "engine/present_item.h"

#include <gtest/gtest.h>

#include "engine/engine_test_fixture.h"

namespace examrun {
namespace {

using proctor::testing::colourAt;
using proctor::testing::textAt;
using testing::EngineRun;
using testing::EngineState;

// Tests the item screen at two levels. The first test writes lines straight to a console and runs
// the choice-row scan on them, which shows that it goes by column 6 and not by the item's data.
// The others feed keys to a whole engine run and then compare text and colours at fixed places,
// covering the drawing, the clearing between items, the item counter and the end of a section.
TEST(LocateChoiceRows, FindsTheLettersOnTheScreen) {
    struct Line {
        int row;
        const char* text;  // from column 3
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::array<int, 6> rows;
        int count;
    };
    // In each expected row table, entry 0 is unused and letters that were not found keep the
    // starting values 9, 10, 11, 11, 12. In "Is A right?" from column 3, the A falls in column 6
    // and is taken for choice A on row 4. With B above A, the search for B begins at row 8 and
    // misses it, so the count is 1.
    const Case cases[] = {
        {"three choices under a two-line stem",
         {{4, "Stem one"}, {5, "Stem two"}, {7, "   A. 3"}, {8, "   B. 4"}, {9, "   C. 5"}},
         {0, 7, 8, 9, 11, 12},
         3},
        {"a stem line with A in column 6",
         {{4, "Is A right?"}, {6, "   A. x"}, {7, "   B. y"}},
         {0, 4, 7, 11, 11, 12},
         2},
        {"a letter followed by a space",
         {{7, "   A yes"}, {8, "   B no"}, {9, "   C. maybe"}},
         {0, 7, 8, 9, 11, 12},
         3},
        {"five choices",
         {{5, "   A."}, {6, "   B."}, {7, "   C."}, {8, "   D."}, {9, "   E."}},
         {0, 5, 6, 7, 8, 9},
         5},
        {"the letter on row 24 needs its period",
         {{22, "   A."}, {23, "   B."}, {24, "   C x"}},
         {0, 22, 23, 24, 11, 12},
         2},
        {"the letter on row 24 with its period counts",
         {{22, "   A."}, {23, "   B."}, {24, "   C."}},
         {0, 22, 23, 24, 11, 12},
         3},
        {"letters out of order stop the search",
         {{7, "   B."}, {8, "   A."}},
         {0, 8, 10, 11, 11, 12},
         1},
        {"no A at all", {{7, "   x."}}, {0, 9, 10, 11, 11, 12}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineState s("", testing::itemSection({}));
        // Rows of an earlier item stay where no letter is found.
        s.state.item.choiceRows = {0, 9, 10, 11, 11, 12};
        // Text starts in column 3, so three leading blanks put a letter in column 6.
        for (const Line& line : c.lines) s.console().writeAt(line.row, 3, line.text);
        locateChoiceRows(s.state);
        EXPECT_EQ(s.state.item.choiceRows, c.rows);
        EXPECT_EQ(s.state.item.choiceCount, c.count);
    }
}

TEST(PresentItem, DrawsStemAndChoicesAndMarker) {
    EngineRun run;
    // The 1 selects Test mode, and Enter leads on to the first item.
    run.run("1 <Enter>");
    const proctor::Screen& item = run.screen();
    EXPECT_EQ(textAt(item, 4, 3, 22), "Which number is even? ");
    EXPECT_EQ(textAt(item, 5, 3, 12), "Choose one. ");
    // The blank row between the two stem lines and the choices.
    EXPECT_EQ(textAt(item, 6, 3, 65), std::string(65, ' '));
    // Columns 3 to 5 hold the marker. The literal is split because the A would otherwise be read
    // as another hex digit of \x10.
    EXPECT_EQ(textAt(item, 7, 3, 7),
              " -\x10"
              "A. 3");
    EXPECT_EQ(textAt(item, 8, 3, 7), "   B. 4");
    EXPECT_EQ(textAt(item, 9, 3, 7), "   C. 5");
    EXPECT_EQ(textAt(item, 10, 3, 65), std::string(65, ' '));
    // Only the marker in columns 4 and 5 is bright; the choice text beside it stays in colour 7.
    EXPECT_TRUE(colourAt(item, 7, 4, 2, 15));
    EXPECT_TRUE(colourAt(item, 4, 3, 21, 7));
    EXPECT_TRUE(colourAt(item, 7, 6, 4, 7));
}

TEST(PresentItem, ClearsTheItemAreaOfTheItemBefore) {
    EngineRun run;
    // Item 1 has two stem lines, item 2 one: row 5 must not keep "Choose one.".
    run.run("1 <Enter> B <Enter>");
    const proctor::Screen& item = run.screen();
    // A single stem line on row 4 moves the choices up to rows 6 to 9, with the marker back at A.
    EXPECT_EQ(textAt(item, 4, 3, 25), "Which colour is the sky? ");
    EXPECT_EQ(textAt(item, 5, 3, 65), std::string(65, ' '));
    EXPECT_EQ(textAt(item, 6, 3, 9),
              " -\x10"
              "A. Red");
    EXPECT_EQ(textAt(item, 9, 3, 10), "   D. Blue");
    // The counter shows the item number and the section's item count.
    EXPECT_EQ(textAt(item, 12, 71, 7), " 2 / 3 ");
}

TEST(PresentItem, ItemNumberOfTwentyFive) {
    EngineRun run;
    run.writeSection(1, std::vector<testing::Item>(25, testing::fourChoiceItem()));
    // Each O leaves an item without an answer and moves on, so two of them reach item 3.
    run.run("1 <Enter> O O");
    // A two-digit count makes the text 8 columns wide instead of 7.
    EXPECT_EQ(textAt(run.screen(), 12, 71, 8), " 3 / 25 ");
    EXPECT_TRUE(colourAt(run.screen(), 12, 71, 8, 7));
}

TEST(PresentItem, LastItemInTestModeGoesToTheSummary) {
    EngineRun run;
    run.writeSection(1, {testing::threeChoiceItem()});
    // The second Enter answers the only item, and Test mode goes straight on without an
    // explanation.
    run.run("1 <Enter> <Enter>");
    // The summary waits for its key on a cleared screen: no item is left.
    const proctor::Screen& summary = run.screen();
    EXPECT_EQ(summary.rowText(7).find("B. 4"), std::string::npos);
    // The key help of the item screen must be gone as well.
    EXPECT_EQ(summary.rowText(23).find("Arrows"), std::string::npos);
}

}  // namespace
}  // namespace examrun
